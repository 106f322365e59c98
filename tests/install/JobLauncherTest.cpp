// The unelevated half of an install job as text and values: the items made from tasks (and read
// back by the runner's own parser), the job id, the work-folder name, the runner's parameters,
// the final status, and the in-use test of a file.

#include "install/JobLauncher.h"
#include "base/ChosenFolders.h"
#include "base/ProgramConstants.h"
#include "install/InstalledScan.h"
#include "install/JobFile.h"
#include "install/JobStatus.h"
#include "install/WorkFolder.h"
#include "platform/SecureRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dorva
{
namespace
{
    Task verifiedTask()
    {
        Task task;
        task.productCode = "aurora-reverb";
        task.version = "2.1.0";
        task.url = "https://localhost/files/AuroraReverb-2.1.0-Setup.exe";
        task.sha256 = juce::String::repeatedString ("ab", 32);
        task.fileName = "AuroraReverb-2.1.0-Setup.exe";
        task.signature = "c2lnbmF0dXJl";
        task.keyId = 1;
        task.size = 123456;
        task.downloaded = task.size;
        task.state = TaskState::waiting;
        task.file = "C:\\Users\\Ann\\AppData\\Local\\Orlvane Audio\\Manager\\Downloads\\AuroraReverb-2.1.0-Setup.exe";
        return task;
    }

    void expectRelease (const JobItem& item, const Task& task)
    {
        EXPECT_EQ (item.product, task.productCode);
        EXPECT_EQ (item.file, task.file);
        EXPECT_EQ (item.sha256, task.sha256);
        EXPECT_EQ (item.size, task.size);
        EXPECT_EQ (item.version, task.version);
        EXPECT_EQ (item.signature, task.signature);
        EXPECT_EQ (item.keyId, task.keyId);
    }
} // namespace

TEST (JobItems, AnInstallCarriesTheVerifiedReleaseAndTheEffectiveFolders)
{
    const auto task = verifiedTask();
    Settings settings;
    const auto item = installItemFor (task, settings);

    expectRelease (item, task);
    EXPECT_EQ (item.orlvaneFolder, effectiveOrlvaneFolder (settings).getFullPathName());
    EXPECT_EQ (item.vst3Folder, effectiveVst3Folder (settings).getFullPathName());
    EXPECT_EQ (item.standardVst3, isStandardVst3 (settings));
    EXPECT_FALSE (item.uninstall);
    EXPECT_FALSE (item.selfUpdate);
}

TEST (JobItems, AnUninstallCarriesOnlyTheProductAndItsUninstaller)
{
    auto task = verifiedTask();
    task.uninstall = true;

    InstalledProduct record;
    record.product = task.productCode;
    record.uninstaller = "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\unins000.exe";

    for (const auto* r : std::initializer_list<const InstalledProduct*> { &record, nullptr })
    {
        const auto item = uninstallItemFor (task, r);
        EXPECT_EQ (item.product, task.productCode);
        EXPECT_EQ (item.file, r != nullptr ? record.uninstaller : juce::String());
        EXPECT_TRUE (item.sha256.isEmpty());
        EXPECT_EQ (item.size, 0);
        EXPECT_TRUE (item.version.isEmpty());
        EXPECT_TRUE (item.signature.isEmpty());
        EXPECT_EQ (item.keyId, 0);
        EXPECT_TRUE (item.orlvaneFolder.isEmpty());
        EXPECT_TRUE (item.vst3Folder.isEmpty());
        EXPECT_TRUE (item.standardVst3);
        EXPECT_TRUE (item.uninstall);
        EXPECT_FALSE (item.selfUpdate);
    }
}

TEST (JobItems, TheProgramsOwnInstallerHasNoFolders)
{
    auto task = verifiedTask();
    task.productCode = "orlvane-audio-manager";
    task.version = "1.0.0.5";
    task.selfUpdate = true;
    const auto item = selfUpdateItemFor (task);

    expectRelease (item, task);
    EXPECT_TRUE (item.orlvaneFolder.isEmpty());
    EXPECT_TRUE (item.vst3Folder.isEmpty());
    EXPECT_TRUE (item.standardVst3);
    EXPECT_FALSE (item.uninstall);
    EXPECT_TRUE (item.selfUpdate);
}

TEST (JobItems, TheJobFileOfTheItemsPassesTheRunnersChecksUnchanged)
{
    auto removal = verifiedTask();
    removal.productCode = "ember-drive";
    removal.uninstall = true;
    auto own = verifiedTask();
    own.productCode = "orlvane-audio-manager";
    own.version = "1.0.0.5";

    Settings settings;
    settings.orlvaneFolder = "D:\\Audio\\Sounds";
    settings.vst3Folder = "D:\\Audio\\VST3";

    std::vector<JobItem> items { installItemFor (verifiedTask(), settings), uninstallItemFor (removal, nullptr), selfUpdateItemFor (own) };

#if ! JUCE_WINDOWS
    // the native build knows no Windows folders: give the installer the ones Windows would
    items[0].orlvaneFolder = "D:\\Audio\\Sounds";
    items[0].vst3Folder = "D:\\Audio\\VST3";
    items[0].standardVst3 = false;
#endif

    const auto id = jobIdFor (1766275200123, 0x5eed);
    const auto text = jobFileText (id, items);
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));

    const auto json = juce::JSON::parse (text);
    EXPECT_EQ (json["id"].toString(), id);
    const auto* read = json["items"].getArray();
    ASSERT_NE (read, nullptr);
    ASSERT_EQ ((size_t) read->size(), items.size());

    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto parsed = parseJobItem (read->getReference ((int) i));
        ASSERT_TRUE (parsed.code.isEmpty()) << parsed.code;
        const auto& want = items[i];
        const auto& got = parsed.item;
        EXPECT_EQ (got.product, want.product);
        EXPECT_EQ (got.uninstall, want.uninstall);
        EXPECT_EQ (got.selfUpdate, want.selfUpdate);

        if (want.uninstall)
            continue; // the runner finds the uninstaller itself

        EXPECT_EQ (got.file, want.file);
        EXPECT_EQ (got.sha256, want.sha256);
        EXPECT_EQ (got.size, want.size);
        EXPECT_EQ (got.version, want.version);
        EXPECT_EQ (got.signature, want.signature);
        EXPECT_EQ (got.keyId, want.keyId);

        if (! want.selfUpdate)
        {
            EXPECT_EQ (got.orlvaneFolder, "D:\\Audio\\Sounds");
            EXPECT_EQ (got.vst3Folder, "D:\\Audio\\VST3");
            EXPECT_FALSE (got.standardVst3);
        }
    }
}

TEST (JobItems, TheNextJobIsCollectedFromTheWaitingTasks)
{
#if JUCE_WINDOWS
    constexpr bool applicationsAreTested = true;
#else
    // component paths are Windows paths: the native build finds no application file
    constexpr bool applicationsAreTested = false;
#endif

    // a real application file, since only one that exists is tested for being open
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("job-items-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto app = folder.getChildFile ("Ember Drive.exe");
    ASSERT_TRUE (app.replaceWithText ("application"));

    std::vector<Product> products;

    for (const auto* code : { "aurora-reverb", "ember-drive", "meridian-eq", "vela-synth" })
    {
        Product product;
        product.code = code;
        product.name = code;
        products.push_back (product);
    }

    InstalledProduct aurora, ember, meridian;
    aurora.components.set ("vst3", "C:\\VST3\\Aurora Reverb.vst3");
    const auto plugIn = vst3Path (aurora);
    ember.components.set ("app", app.getFullPathName());
    ember.components.set ("standalone", folder.getChildFile ("missing.exe").getFullPathName());
    meridian.uninstaller = "C:\\Program Files\\Orlvane Audio\\Meridian EQ\\unins000.exe";
    products[0].installed = aurora;
    products[1].installed = ember;
    products[2].installed = meridian;

    struct Waiting
    {
        const char* code;
        TaskState state;
        bool uninstall = false;
    };

    const struct
    {
        const char* what;
        std::vector<Waiting> tasks;
        juce::StringArray open;
        bool wait;
        juce::StringArray codes;
        juce::StringArray inUse;
    } cases[] = {
        { "nothing waiting", { { "aurora-reverb", TaskState::failed }, { "ember-drive", TaskState::installing } }, {}, false, {}, {} },
        { "a task still preparing holds the job back", { { "aurora-reverb", TaskState::waiting }, { "vela-synth", TaskState::preparing } }, {}, true, {}, {} },
        { "a download holds the job back", { { "aurora-reverb", TaskState::waiting }, { "vela-synth", TaskState::downloading } }, {}, true, {}, {} },
        { "a check holds the job back", { { "aurora-reverb", TaskState::waiting }, { "vela-synth", TaskState::checking } }, {}, true, {}, {} },
        { "installs and uninstalls in code order",
          { { "vela-synth", TaskState::waiting }, { "meridian-eq", TaskState::waiting, true }, { "aurora-reverb", TaskState::waiting }, { "ember-drive", TaskState::uninstalling, true } },
          {},
          false,
          { "aurora-reverb", "meridian-eq", "vela-synth" },
          {} },
        { "a product gone from the catalogue waits outside the job", { { "gone-product", TaskState::waiting }, { "vela-synth", TaskState::waiting } }, { "*" }, false, { "vela-synth" }, {} },
        { "an open plug-in keeps its uninstall out", { { "aurora-reverb", TaskState::waiting, true }, { "vela-synth", TaskState::waiting } }, { plugIn }, false, { "vela-synth" }, { "aurora-reverb" } },
        { "an open application keeps its install out",
          { { "ember-drive", TaskState::waiting }, { "meridian-eq", TaskState::waiting } },
          { app.getFullPathName() },
          false,
          applicationsAreTested ? juce::StringArray { "meridian-eq" } : juce::StringArray { "ember-drive", "meridian-eq" },
          applicationsAreTested ? juce::StringArray { "ember-drive" } : juce::StringArray() },
        { "only the files a product has are tested", { { "meridian-eq", TaskState::waiting, true }, { "vela-synth", TaskState::waiting } }, { "*" }, false, { "meridian-eq", "vela-synth" }, {} },
        { "closed files keep nothing out", { { "aurora-reverb", TaskState::waiting }, { "ember-drive", TaskState::waiting } }, {}, false, { "aurora-reverb", "ember-drive" }, {} },
    };

    const Settings settings;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::map<juce::String, Task> tasks;

        for (const auto& w : c.tasks)
        {
            auto task = verifiedTask();
            task.productCode = w.code;
            task.state = w.state;
            task.uninstall = w.uninstall;
            tasks[w.code] = task;
        }

        juce::StringArray tested;
        const auto job = collectJobItems (tasks, products, settings, [&] (const juce::String& path)
                                          {
                                              tested.add (path);
                                              return c.open.contains ("*") || c.open.contains (path); });

        EXPECT_EQ (job.waitForDownloads, c.wait);
        EXPECT_EQ (job.codes, c.codes);
        EXPECT_EQ (job.inUse, c.inUse);
        EXPECT_FALSE (tested.contains (folder.getChildFile ("missing.exe").getFullPathName())) << "a missing file is never open";
        ASSERT_EQ (job.items.size(), (size_t) job.codes.size());

        for (size_t i = 0; i < job.items.size(); ++i)
        {
            const auto& task = tasks.at (c.codes[(int) i]);
            const auto product = std::find_if (products.begin(), products.end(), [&] (const Product& p)
                                               { return p.code == task.productCode; });
            const auto* record = product->installed.has_value() ? &*product->installed : nullptr;
            const auto expected = task.uninstall ? uninstallItemFor (task, record) : installItemFor (task, settings);
            EXPECT_EQ (jobFileText ("1", { job.items[i] }), jobFileText ("1", { expected })) << task.productCode;
        }
    }

    folder.deleteRecursively();
}

TEST (JobNames, JobIdsAreTheTimeAndAHexadecimalNumber)
{
    struct Case
    {
        juce::int64 time;
        int random;
        const char* id;
    };

    const Case cases[] = {
        { 1766275200123, 0, "1766275200123-0" },
        { 1766275200123, 255, "1766275200123-ff" },
        { 1766275200123, 0x0abc, "1766275200123-abc" },
        { 1766275200123, 2147483646, "1766275200123-7ffffffe" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (jobIdFor (c.time, c.random), c.id);
        EXPECT_TRUE (isValidJobId (jobIdFor (c.time, c.random)));
    }
}

TEST (JobNames, WorkFolderNamesAreSixteenBytesInLowerCaseHexadecimal)
{
    juce::MemoryBlock bytes (16);

    for (int i = 0; i < 16; ++i)
        bytes[(size_t) i] = (char) (0xa0 + i);

    const auto name = workFolderNameFor (bytes);
    EXPECT_EQ (name, juce::String (workFolderPrefix) + "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    EXPECT_TRUE (isWorkFolderName (name));

    for (size_t size : { 0, 15, 17, 32 })
    {
        SCOPED_TRACE ((int) size);
        EXPECT_TRUE (workFolderNameFor (juce::MemoryBlock (size, true)).isEmpty());
    }

    // two draws of the system's generator give two valid, different names
    juce::MemoryBlock a (16), b (16);
    ASSERT_TRUE (platform::secureRandomBytes (a.getData(), a.getSize()));
    ASSERT_TRUE (platform::secureRandomBytes (b.getData(), b.getSize()));
    EXPECT_TRUE (isWorkFolderName (workFolderNameFor (a)));
    EXPECT_NE (workFolderNameFor (a), workFolderNameFor (b));
}

TEST (JobNames, TheRunnerIsToldItsJobFileQuotedAndItsWorkFolder)
{
    const juce::String name = juce::String (workFolderPrefix) + "0123456789abcdef0123456789abcdef";
    EXPECT_EQ (runnerParameters ("C:\\Users\\Ann Lee\\AppData\\Local\\Orlvane Audio\\Manager\\Jobs\\job-1-a.json", name),
               "--run-installers \"C:\\Users\\Ann Lee\\AppData\\Local\\Orlvane Audio\\Manager\\Jobs\\job-1-a.json\" --workdir " + name);
}

TEST (JobResults, TheFinalStatusGivesTheCodesItHasAndLeavesTheOthersRefused)
{
    struct Case
    {
        const char* what;
        size_t items;
        juce::String status;
        std::vector<int> codes;
        const char* error;
    };

    const Case cases[] = {
        { "all reported", 2, jobStatusText (2, { 0, 3010 }, {}), { 0, 3010 }, "" },
        { "only the first reported", 2, jobStatusText (1, { 0 }, {}), { 0, -1 }, "" },
        { "more codes than items", 1, jobStatusText (2, { 0, 0 }, {}), { 0 }, "" },
        { "an error text", 1, jobStatusText (0, {}, "stopped"), { -1 }, "stopped" },
        { "no status file", 2, {}, { -1, -1 }, "" },
        { "half a file", 2, jobStatusText (2, { 0, 0 }, {}).dropLastCharacters (3), { -1, -1 }, "" },
        { "not an object", 2, "[0, 0]", { -1, -1 }, "" },
        { "a code that is not a number", 2, "{\"current\": 2, \"codes\": [\"0\", 0], \"error\": \"\"}", { -1, 0 }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        JobResult result;
        result.started = true;
        result.codes.assign (c.items, -1);
        takeFinalStatus (result, c.status);
        EXPECT_EQ (result.codes, c.codes);
        EXPECT_EQ (result.error, c.error);
        EXPECT_TRUE (result.started);
    }
}

TEST (JobResults, AnEmptyJobCountsAsStartedWithoutAnyProcess)
{
    auto progressCalls = 0;
    const auto result = runJob ({}, [&] (int)
                                { ++progressCalls; });
    EXPECT_TRUE (result.started);
    EXPECT_TRUE (result.codes.empty());
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_EQ (progressCalls, 0);
}

TEST (FileInUse, OnlyAFileHeldOpenByAnotherHandleIsInUse)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("file-in-use-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Aurora Reverb.vst3");
    ASSERT_TRUE (file.replaceWithText ("plug-in"));

    EXPECT_FALSE (isFileInUse (file.getFullPathName()));
    EXPECT_FALSE (isFileInUse (folder.getChildFile ("missing.vst3").getFullPathName()));
    EXPECT_FALSE (isFileInUse ({}));
    EXPECT_FALSE (isFileInUse ("relative\\Aurora Reverb.vst3"));

    {
        // a host that has loaded the plug-in keeps it open (sharing reading at most)
        juce::FileInputStream held (file);
        ASSERT_TRUE (held.openedOk());
#if JUCE_WINDOWS
        EXPECT_TRUE (isFileInUse (file.getFullPathName()));
#else
        EXPECT_FALSE (isFileInUse (file.getFullPathName())) << "the native build cannot see other handles";
#endif
    }

    EXPECT_FALSE (isFileInUse (file.getFullPathName()));
    folder.deleteRecursively();
}
} // namespace dorva
