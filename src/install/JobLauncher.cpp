#include "install/JobLauncher.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/ProgramConstants.h"
#include "install/InstalledScan.h"
#include "install/JobStatus.h"
#include "install/WorkFolder.h"
#include "platform/ElevatedProcess.h"
#include "platform/ExclusiveOpen.h"
#include "platform/ExecutablePath.h"
#include "platform/SecureRandom.h"

namespace dorva
{
namespace
{
    constexpr size_t workFolderRandomBytes = 16;

    JobItem releaseItemFor (const Task& task)
    {
        JobItem item;
        item.product = task.productCode;
        item.file = task.file;
        item.sha256 = task.sha256;
        item.size = task.size;
        item.version = task.version;
        item.signature = task.signature;
        item.keyId = task.keyId;
        return item;
    }

    bool isBeingFetched (TaskState state)
    {
        return state == TaskState::preparing || state == TaskState::downloading || state == TaskState::checking;
    }

    const Product* productWithCode (const std::vector<Product>& products, const juce::String& code)
    {
        for (const auto& product : products)
            if (product.code == code)
                return &product;

        return nullptr;
    }

    bool isHeld (const InstalledProduct& record, const std::function<bool (const juce::String&)>& isInUse)
    {
        for (const auto& path : { vst3Path (record), standalonePath (record) })
            if (path.isNotEmpty() && isInUse (path))
                return true;

        return false;
    }
} // namespace

JobItem installItemFor (const Task& task, const Settings& settings)
{
    auto item = releaseItemFor (task);
    item.orlvaneFolder = effectiveOrlvaneFolder (settings).getFullPathName();
    item.vst3Folder = effectiveVst3Folder (settings).getFullPathName();
    item.standardVst3 = isStandardVst3 (settings);
    return item;
}

JobItem uninstallItemFor (const Task& task, const InstalledProduct* record)
{
    JobItem item;
    item.product = task.productCode;
    item.file = record != nullptr ? record->uninstaller : juce::String();
    item.uninstall = true;
    return item;
}

JobItem selfUpdateItemFor (const Task& task)
{
    auto item = releaseItemFor (task);
    item.selfUpdate = true;
    return item;
}

JobCollection collectJobItems (const std::map<juce::String, Task>& tasks,
                               const std::vector<Product>& products,
                               const Settings& settings,
                               const std::function<bool (const juce::String&)>& isInUse)
{
    JobCollection job;

    for (const auto& [code, task] : tasks)
    {
        if (isBeingFetched (task.state))
        {
            job.waitForDownloads = true;
            return job;
        }
    }

    for (const auto& [code, task] : tasks)
    {
        if (task.state != TaskState::waiting)
            continue;

        const auto* product = productWithCode (products, code);

        if (product == nullptr)
            continue;

        const auto* record = product->installed.has_value() ? &*product->installed : nullptr;

        if (record != nullptr && isHeld (*record, isInUse))
        {
            job.inUse.add (code);
            continue;
        }

        job.items.push_back (task.uninstall ? uninstallItemFor (task, record) : installItemFor (task, settings));
        job.codes.add (code);
    }

    return job;
}

juce::String jobIdFor (juce::int64 millisecondsSince1970, int random)
{
    return juce::String (millisecondsSince1970) + "-" + juce::String::toHexString (random);
}

juce::String workFolderNameFor (const juce::MemoryBlock& randomBytes)
{
    if (randomBytes.getSize() != workFolderRandomBytes)
        return {};

    return workFolderPrefix + juce::String::toHexString (randomBytes.getData(), (int) randomBytes.getSize(), 0).toLowerCase();
}

juce::String runnerParameters (const juce::String& jobFilePath, const juce::String& workFolderName)
{
    return "--run-installers \"" + jobFilePath + "\" --workdir " + workFolderName;
}

void takeFinalStatus (JobResult& result, const juce::String& statusText)
{
    const auto status = parseJobStatus (statusText);

    if (! status.has_value())
        return;

    for (size_t i = 0; i < result.codes.size() && i < status->codes.size(); ++i)
        result.codes[i] = status->codes[i];

    result.error = status->error;
}

juce::File jobsFolder()
{
    return fileIn (localDataFolder(), "Jobs");
}

JobResult runJob (const std::vector<JobItem>& items, const JobProgress& progress, const juce::String& program)
{
    JobResult result;
    result.codes.assign (items.size(), -1);

    if (items.empty())
    {
        result.started = true;
        return result;
    }

    const auto folder = jobsFolder();

    if (folder != juce::File())
        folder.createDirectory();

    const auto id = jobIdFor (juce::Time::currentTimeMillis(), juce::Random::getSystemRandom().nextInt (2147483647));
    const auto jobFile = fileIn (folder, "job-" + id + ".json");

    juce::MemoryBlock randomBytes (workFolderRandomBytes);
    const auto name = platform::secureRandomBytes (randomBytes.getData(), randomBytes.getSize()) ? workFolderNameFor (randomBytes)
                                                                                                 : juce::String();

    if (! isWorkFolderName (name))
    {
        result.error = "random_failed";
        return result;
    }

    // Without a job file the runner could only refuse: no elevation is asked for in vain.
    if (jobFile == juce::File() || ! replaceFileContent (jobFile, jobFileText (id, items)))
    {
        result.error = "job_file";
        return result;
    }

    const auto workFolder = workDirectoryFor (name);
    const auto statusFile = workFolder != juce::File() ? workFolder.getChildFile (statusFileName) : juce::File();
    const auto readStatus = [statusFile]
    { return statusFile != juce::File() ? statusFile.loadFileAsString() : juce::String(); };

    {
        platform::ElevatedProcess runner;

        if (! runner.start (program.isNotEmpty() ? program : platform::executablePath(), runnerParameters (jobFile.getFullPathName(), name)))
        {
            result.error = runner.lastError() == platform::ElevatedProcess::cancelledError ? "declined" : "elevation_failed";
            jobFile.deleteFile();
            return result;
        }

        result.started = true;
        auto lastCurrent = -1;

        for (;;)
        {
            const auto wait = runner.waitFor (jobPollIntervalMs);

            // a status caught halfway through its replacement does not parse and is skipped
            if (const auto status = parseJobStatus (readStatus()); status.has_value() && status->current >= 0 && status->current != lastCurrent)
            {
                lastCurrent = status->current;

                if (progress != nullptr)
                    progress (lastCurrent);
            }

            if (wait != platform::ElevatedProcess::Wait::timedOut)
                break;
        }
    }

    takeFinalStatus (result, readStatus());
    jobFile.deleteFile();
    return result;
}

bool isFileInUse (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
        return false;

    return platform::openExclusively (path) == platform::ExclusiveOpen::sharingViolation;
}
} // namespace dorva
