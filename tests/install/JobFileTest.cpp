#include "install/JobFile.h"
#include "BuildConfig.h"
#include "install/ChildEnvironment.h"
#include "install/InstallerCommand.h"
#include "install/InstallerRunner.h"
#include "install/JobStatus.h"
#include "install/TargetFolders.h"
#include "install/WorkFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

// What the desktop program and the elevated runner hand each other: the job file, the status
// file, the work folder's place, and the command lines the runner builds. All of it is text.
namespace dorva
{
namespace
{
    const juce::String hash = juce::String::repeatedString ("a", 64);
    const juce::String downloaded = "C:\\Users\\Ann\\AppData\\Local\\Orlvane Audio\\Manager\\Downloads\\AuroraReverb-2.1.0-Setup.exe";
    const juce::String workName = "OrlvaneAudioManager-0123456789abcdef0123456789abcdef";

    /** A valid product install item, as the job queue writes one. */
    juce::var installItem()
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("product", "aurora-reverb");
        o->setProperty ("file", downloaded);
        o->setProperty ("sha256", hash);
        o->setProperty ("size", 5000000000LL);
        o->setProperty ("version", "2.1.0");
        o->setProperty ("signature", "c2lnbmF0dXJl");
        o->setProperty ("signature_kid", 1);
        o->setProperty ("orlvane_folder", "C:\\Orlvane Audio");
        o->setProperty ("vst3_folder", "C:\\Program Files\\Common Files\\VST3");
        o->setProperty ("standard_vst3", true);
        o->setProperty ("uninstall", false);
        o->setProperty ("dorva_update", false);
        return juce::var (o);
    }

    juce::var with (juce::var item, std::initializer_list<std::pair<const char*, juce::var>> changes)
    {
        auto copy = juce::JSON::parse (juce::JSON::toString (item));

        for (const auto& [member, value] : changes)
        {
            if (value.isUndefined())
                copy.getDynamicObject()->removeProperty (member);
            else
                copy.getDynamicObject()->setProperty (member, value);
        }

        return copy;
    }

    const juce::var missing = juce::var::undefined();

    /** The product code of the program's own installer. */
    const juce::String ownCode (buildconfig::programCode);

    JobItem productItem()
    {
        return parseJobItem (installItem()).item;
    }
} // namespace

TEST (JobItem, AValidInstallItemIsReadBackWithEveryField)
{
    const auto parsed = parseJobItem (installItem());
    ASSERT_EQ (parsed.code, "");
    const auto& item = parsed.item;
    EXPECT_EQ (item.product, "aurora-reverb");
    EXPECT_EQ (item.file, downloaded);
    EXPECT_EQ (item.sha256, hash);
    EXPECT_EQ (item.size, 5000000000LL);
    EXPECT_EQ (item.version, "2.1.0");
    EXPECT_EQ (item.signature, "c2lnbmF0dXJl");
    EXPECT_EQ (item.keyId, 1);
    EXPECT_EQ (item.orlvaneFolder, "C:\\Orlvane Audio");
    EXPECT_EQ (item.vst3Folder, "C:\\Program Files\\Common Files\\VST3");
    EXPECT_TRUE (item.standardVst3);
    EXPECT_FALSE (item.uninstall);
    EXPECT_FALSE (item.selfUpdate);
}

TEST (JobItem, EachFieldIsValidatedInOrderAndTheFirstFailureGivesItsCode)
{
    struct Case
    {
        const char* what;
        juce::var item;
        juce::String code;
    };

    const std::vector<Case> cases {
        { "not an object", juce::var (3), "bad_product" },
        { "an array", juce::JSON::parse ("[{\"product\": \"a\"}]"), "bad_product" },
        { "no product", with (installItem(), { { "product", missing } }), "bad_product" },
        { "upper-case product", with (installItem(), { { "product", "Aurora" } }), "bad_product" },
        { "product before everything", with (installItem(), { { "product", "a_b" }, { "file", "setup.exe" }, { "uninstall", true } }), "bad_product" },
        { "uninstall and self-update", with (installItem(), { { "uninstall", true }, { "dorva_update", true } }), "bad_uninstaller" },

        { "relative file", with (installItem(), { { "file", "AuroraReverb-2.1.0-Setup.exe" } }), "bad_file" },
        { "forward slashes", with (installItem(), { { "file", "C:/Downloads/setup.exe" } }), "bad_file" },
        { "a .. piece", with (installItem(), { { "file", "C:\\Downloads\\..\\setup.exe" } }), "bad_file" },
        { "network path", with (installItem(), { { "file", "\\\\server\\share\\setup.exe" } }), "bad_file" },
        { "not an exe", with (installItem(), { { "file", "C:\\Downloads\\setup.msi" } }), "bad_file" },
        { "no extension", with (installItem(), { { "file", "C:\\Downloads\\setup" } }), "bad_file" },
        { "file before the hash", with (installItem(), { { "file", "" }, { "sha256", "" } }), "bad_file" },

        { "no hash", with (installItem(), { { "sha256", missing } }), "bad_sha256" },
        { "63 digits", with (installItem(), { { "sha256", hash.substring (1) } }), "bad_sha256" },
        { "not hexadecimal", with (installItem(), { { "sha256", juce::String::repeatedString ("g", 64) } }), "bad_sha256" },
        { "negative size", with (installItem(), { { "size", -1 } }), "bad_size" },
        { "hugely negative size", with (installItem(), { { "size", -1.0e300 } }), "bad_size" },
        { "version with a blank", with (installItem(), { { "version", "2.1 beta" } }), "bad_version" },
        { "signature of 201 characters", with (installItem(), { { "signature", juce::String::repeatedString ("A", 201) } }), "bad_signature" },

        { "no vendor folder", with (installItem(), { { "orlvane_folder", missing } }), "bad_folder" },
        { "relative vendor folder", with (installItem(), { { "orlvane_folder", "Orlvane Audio" } }), "bad_folder" },
        { "vendor folder with a per cent sign", with (installItem(), { { "orlvane_folder", "C:\\%TEMP%" } }), "bad_folder" },
        { "vendor folder with a quote", with (installItem(), { { "orlvane_folder", "C:\\a\" /X=\"b" } }), "bad_folder" },
        { "own VST3 folder that is empty", with (installItem(), { { "standard_vst3", false }, { "vst3_folder", "" } }), "bad_folder" },
        { "own VST3 folder that is relative", with (installItem(), { { "standard_vst3", false }, { "vst3_folder", "VST3" } }), "bad_folder" },

        { "a valid item", installItem(), "" },
        { "upper-case hash", with (installItem(), { { "sha256", hash.toUpperCase() } }), "" },
        { "no size", with (installItem(), { { "size", missing } }), "" },
        { "no version", with (installItem(), { { "version", missing } }), "" },
        { "no signature", with (installItem(), { { "signature", missing } }), "" },
        { "signature of 200 characters", with (installItem(), { { "signature", juce::String::repeatedString ("A", 200) } }), "" },
        { "upper-case EXE", with (installItem(), { { "file", "C:\\Downloads\\SETUP.EXE" } }), "" },
        { "standard VST3 with an empty folder", with (installItem(), { { "vst3_folder", "" } }), "" },
        { "own VST3 folder", with (installItem(), { { "standard_vst3", false }, { "vst3_folder", "D:\\Plug-ins\\VST3" } }), "" },
        { "self-update without folders", with (installItem(), { { "product", ownCode }, { "dorva_update", true }, { "orlvane_folder", "" } }), "" },
        { "uninstall with nothing else", juce::JSON::parse ("{\"product\": \"aurora-reverb\", \"uninstall\": true}"), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseJobItem (c.item).code, c.code) << c.what;
}

TEST (JobItem, OnlyTheProgramsOwnCodeIsItsUpdateAndItIsNeverAProduct)
{
    struct Case
    {
        const char* what;
        juce::var item;
        juce::String code;
    };

    const auto update = with (installItem(), { { "product", ownCode }, { "dorva_update", true } });

    const std::vector<Case> cases {
        { "the program's own update", update, "" },
        { "a product's installer as the update", with (update, { { "product", "aurora-reverb" } }), "bad_product" },
        { "a longer code as the update", with (update, { { "product", ownCode + "-2" } }), "bad_product" },
        { "the program's own installer as a product", with (update, { { "dorva_update", false } }), "bad_product" },
        { "the program's own code uninstalled", with (update, { { "dorva_update", false }, { "uninstall", true } }), "bad_product" },
        { "an update that uninstalls", with (update, { { "uninstall", true } }), "bad_uninstaller" },
        { "a product install", installItem(), "" },
        { "a product uninstall", with (installItem(), { { "uninstall", true } }), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseJobItem (c.item).code, c.code) << c.what;
}

TEST (JobItem, PathsAreKeptInTheirNormalisedForm)
{
    const auto item = parseJobItem (with (installItem(), { { "file", "C:\\Downloads\\\\.\\Setup.exe\\" }, { "orlvane_folder", "D:\\Audio\\\\Sounds\\" }, { "standard_vst3", false }, { "vst3_folder", "E:\\VST3\\." } }))
                          .item;
    EXPECT_EQ (item.file, "C:\\Downloads\\Setup.exe");
    EXPECT_EQ (item.orlvaneFolder, "D:\\Audio\\Sounds");
    EXPECT_EQ (item.vst3Folder, "E:\\VST3");
}

TEST (JobItem, AnUninstallItemKeepsOnlyItsProductAndASelfUpdateNoFolders)
{
    const auto removal = parseJobItem (with (installItem(), { { "uninstall", true }, { "file", "C:\\Windows\\System32\\cmd.exe" } }));
    ASSERT_EQ (removal.code, "");
    EXPECT_EQ (removal.item.product, "aurora-reverb");
    EXPECT_TRUE (removal.item.uninstall);
    EXPECT_EQ (removal.item.file, "") << "the runner finds the uninstaller itself";
    EXPECT_EQ (removal.item.sha256, "");
    EXPECT_EQ (removal.item.orlvaneFolder, "");

    const auto update = parseJobItem (with (installItem(), { { "product", ownCode }, { "dorva_update", true } }));
    ASSERT_EQ (update.code, "");
    EXPECT_TRUE (update.item.selfUpdate);
    EXPECT_EQ (update.item.file, downloaded);
    EXPECT_EQ (update.item.orlvaneFolder, "");
    EXPECT_TRUE (update.item.standardVst3);
}

TEST (JobItem, TextsAndNumbersAreReadAsJsonConvertsThem)
{
    const auto upper = parseJobItem (with (installItem(), { { "sha256", hash.toUpperCase() } }));
    EXPECT_EQ (upper.item.sha256, hash) << "lower-cased";

    EXPECT_EQ (parseJobItem (with (installItem(), { { "size", "123" } })).item.size, 123);
    EXPECT_EQ (parseJobItem (with (installItem(), { { "size", 1.0e300 } })).item.size, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (parseJobItem (with (installItem(), { { "size", missing } })).item.size, 0);
    EXPECT_EQ (parseJobItem (with (installItem(), { { "signature_kid", 7 } })).item.keyId, 7);
    EXPECT_EQ (parseJobItem (with (installItem(), { { "signature_kid", 4294967297LL } })).item.keyId, std::numeric_limits<std::int32_t>::max())
        << "an id out of range is no small id";
    EXPECT_FALSE (parseJobItem (with (installItem(), { { "standard_vst3", missing } })).item.standardVst3);
}

TEST (JobFile, TheWrittenTextReadsBackItemForItemWithCrLfLinesAndMembersInOrder)
{
    auto own = productItem();
    own.standardVst3 = false;
    own.vst3Folder = "D:\\Plug-ins\\VST3";

    JobItem removal;
    removal.product = "ember-drive";
    removal.file = "C:\\Program Files\\Orlvane Audio\\Ember Drive\\unins000.exe";
    removal.uninstall = true;

    const auto text = jobFileText ("1718000000000-1a2b", { productItem(), own, removal });
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "only CR LF line ends";
    EXPECT_GT (text.indexOf ("\r\n"), 0) << "over several lines";

    const auto json = juce::JSON::parse (text);
    EXPECT_EQ (json["id"].toString(), "1718000000000-1a2b");
    ASSERT_EQ (json["items"].size(), 3);

    const auto back = parseJobItem (json["items"][1]).item;
    EXPECT_EQ (back.product, own.product);
    EXPECT_EQ (back.file, own.file);
    EXPECT_EQ (back.size, own.size);
    EXPECT_EQ (back.vst3Folder, own.vst3Folder);
    EXPECT_FALSE (back.standardVst3);
    EXPECT_TRUE (parseJobItem (json["items"][2]).item.uninstall);
    EXPECT_EQ (json["items"][2]["file"].toString(), removal.file) << "written, though the runner ignores it";

    int last = -1;

    for (const auto* member : { "\"product\"", "\"file\"", "\"sha256\"", "\"size\"", "\"version\"", "\"signature\"", "\"signature_kid\"", "\"orlvane_folder\"", "\"vst3_folder\"", "\"standard_vst3\"", "\"uninstall\"", "\"dorva_update\"" })
    {
        const auto at = text.indexOf (member);
        EXPECT_GT (at, last) << member;
        last = at;
    }
}

TEST (JobFile, JobIds)
{
    EXPECT_TRUE (isValidJobId ("1718000000000-7fffffff"));
    EXPECT_TRUE (isValidJobId (juce::String::repeatedString ("f", 40)));
    EXPECT_FALSE (isValidJobId (""));
    EXPECT_FALSE (isValidJobId (juce::String::repeatedString ("f", 41)));
    EXPECT_FALSE (isValidJobId ("1718000000000_7f"));
    EXPECT_FALSE (isValidJobId ("1718000000000-7F"));
}

TEST (JobStatus, OneLineInMemberOrderAndReadBack)
{
    EXPECT_EQ (jobStatusText (0, {}, ""), "{\"current\": 0, \"codes\": [], \"error\": \"\"}");
    EXPECT_EQ (jobStatusText (2, { -1, 3010 }, ""), "{\"current\": 2, \"codes\": [-1, 3010], \"error\": \"\"}");

    const auto back = parseJobStatus (jobStatusText (3, { 0, -1, 2147483647 }, "x"));
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->current, 3);
    EXPECT_EQ (back->codes, (std::vector<int> { 0, -1, 2147483647 }));
    EXPECT_EQ (back->error, "x");

    EXPECT_FALSE (parseJobStatus ("").has_value());
    EXPECT_FALSE (parseJobStatus ("{\"current\": 1, \"codes\": [0").has_value()) << "half written";
    EXPECT_FALSE (parseJobStatus ("[0, 1]").has_value());

    const auto sparse = parseJobStatus ("{\"codes\": [1e30, -1e30, 7.9]}");
    ASSERT_TRUE (sparse.has_value());
    EXPECT_EQ (sparse->current, 0);
    EXPECT_EQ (sparse->codes, (std::vector<int> { 2147483647, std::numeric_limits<int>::min(), 7 }));
}

TEST (JobStatus, AnEntryThatIsNoNumberIsNoSuccess)
{
    const auto status = parseJobStatus ("{\"current\": 2, \"codes\": [null, \"0\", true, {}, 0]}");
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (status->codes, (std::vector<int> { -1, -1, -1, -1, 0 }));
}

TEST (WorkFolder, NamesAndPlace)
{
    EXPECT_TRUE (isWorkFolderName (workName));
    EXPECT_FALSE (isWorkFolderName ("OrlvaneAudioManager-0123456789abcdef0123456789abcdeF"));
    EXPECT_FALSE (isWorkFolderName ("orlvaneaudiomanager-0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE (isWorkFolderName (workName.dropLastCharacters (1)));
    EXPECT_FALSE (isWorkFolderName (workName + "0"));
    EXPECT_FALSE (isWorkFolderName ("OrlvaneAudioManager-..\\..\\Windows\\System32\\drivers0"));

    EXPECT_EQ (workDirectoryFor (workName, "C:\\Windows\\System32"), "C:\\Windows\\Temp\\" + workName);
    EXPECT_EQ (workDirectoryFor (workName, "D:\\WINNT\\system32\\"), "D:\\WINNT\\Temp\\" + workName);
    EXPECT_EQ (workDirectoryFor (workName, ""), "");
    EXPECT_EQ (workDirectoryFor (workName, "System32"), "");
    EXPECT_EQ (workDirectoryFor (workName.toUpperCase(), "C:\\Windows\\System32"), "");

    EXPECT_EQ (installerLogName ("aurora-reverb", 3), "install-aurora-reverb-3.log");
    EXPECT_EQ (stageCopyName (12), "setup-12.exe");
}

TEST (InstallerCommand, QuotingOnlyWhatNeedsIt)
{
    EXPECT_EQ (quoteArgument ("C:\\Stage\\setup-0.exe"), "C:\\Stage\\setup-0.exe");
    EXPECT_EQ (quoteArgument ("C:\\Program Files\\unins000.exe"), "\"C:\\Program Files\\unins000.exe\"");
    EXPECT_EQ (quoteArgument ("a\tb"), "\"a\tb\"");
    EXPECT_EQ (quoteArgument ("say \"hi\""), "\"say \\\"hi\\\"\"");
    EXPECT_EQ (quoteArgument (""), "");
}

TEST (InstallerCommand, AProductInstallerGetsTheSilentSwitchesItsLogAndTheFolders)
{
    const juce::String copy = "C:\\Windows\\Temp\\" + workName + "\\stage\\setup-0.exe";
    const juce::String log = "C:\\Windows\\Temp\\" + workName + "\\install-aurora-reverb-0.log";
    const juce::String silent = " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /NOCLOSEAPPLICATIONS /NORESTARTAPPLICATIONS";

    auto item = productItem();
    EXPECT_EQ (installerArguments (copy, item, log), copy + silent + " /LOG=\"" + log + "\" /ORLVANEDIR=\"C:\\Orlvane Audio\"");
    EXPECT_EQ (installerArguments (copy, item, ""), copy + silent + " /ORLVANEDIR=\"C:\\Orlvane Audio\"");

    item.standardVst3 = false;
    item.vst3Folder = "D:\\Plug-ins\\VST3";
    EXPECT_EQ (installerArguments (copy, item, ""), copy + silent + " /ORLVANEDIR=\"C:\\Orlvane Audio\" /VST3DIR=\"D:\\Plug-ins\\VST3\"");

    const juce::String blank = "C:\\Stage Folder\\setup-0.exe";
    EXPECT_EQ (installerArguments (blank, productItem(), ""), "\"" + blank + "\"" + silent + " /ORLVANEDIR=\"C:\\Orlvane Audio\"");
}

TEST (InstallerCommand, TheProgramsOwnInstallerMayCloseTheRunningProgram)
{
    auto item = productItem();
    item.selfUpdate = true;
    item.orlvaneFolder = {};
    const juce::String copy = "C:\\Windows\\Temp\\" + workName + "\\stage\\setup-0.exe";
    EXPECT_EQ (installerArguments (copy, item, "C:\\log.txt"), copy + " /SILENT /SUPPRESSMSGBOXES /NORESTART /SP- /CLOSEAPPLICATIONS /FROMMANAGER");
}

TEST (InstallerCommand, AnythingUnsafeOnTheLineRefusesIt)
{
    const juce::String copy = "C:\\Stage\\setup-0.exe";

    struct Case
    {
        const char* what;
        juce::String copy;
        std::function<void (JobItem&)> change;
        juce::String log;
    };

    const std::vector<Case> cases {
        { "copy is no exe", "C:\\Stage\\setup-0.bat", [] (JobItem&) {}, "" },
        { "copy with a quote", "C:\\Stage\\a\" /X \"b.exe", [] (JobItem&) {}, "" },
        { "copy with a per cent sign", "C:\\%TEMP%\\setup-0.exe", [] (JobItem&) {}, "" },
        { "relative copy", "setup-0.exe", [] (JobItem&) {}, "" },
        { "vendor folder with a quote", copy, [] (JobItem& i)
          { i.orlvaneFolder = "C:\\a\" /VST3DIR=\"C:\\b"; },
          "" },
        { "empty vendor folder", copy, [] (JobItem& i)
          { i.orlvaneFolder = {}; },
          "" },
        { "own VST3 folder unsafe", copy, [] (JobItem& i)
          { i.standardVst3 = false; i.vst3Folder = "C:\\VST3\\"; },
          "" },
        { "log with a pipe", copy, [] (JobItem&) {}, "C:\\a|b.log" },
        { "self-update copy unsafe", "C:\\%x%\\setup-0.exe", [] (JobItem& i)
          { i.selfUpdate = true; },
          "" },
    };

    for (const auto& c : cases)
    {
        auto item = productItem();
        c.change (item);
        EXPECT_EQ (installerArguments (c.copy, item, c.log), "") << c.what;
    }

    auto standard = productItem();
    standard.vst3Folder = "not a folder|at all";
    EXPECT_NE (installerArguments (copy, standard, ""), "") << "the VST3 folder does not matter when the standard one is used";
}

TEST (InstallerCommand, AnUninstallerRunsSilently)
{
    EXPECT_EQ (uninstallerArguments ("C:\\Program Files\\Orlvane Audio\\Ember Drive\\unins000.exe"),
               "\"C:\\Program Files\\Orlvane Audio\\Ember Drive\\unins000.exe\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART");
}

TEST (TargetFolders, OnlyFoldersOutsideTheSystemsOwnAndTheOtherProgramsAreAnInstallersToUse)
{
    SystemFolders system;
    system.windows = "C:\\Windows";
    system.programRoots = { "C:\\Program Files", "C:\\Program Files (x86)" };
    system.vendorRoots = { "C:\\Program Files\\Orlvane Audio", "C:\\Program Files (x86)\\Orlvane Audio" };
    system.standardVst3 = "C:\\Program Files\\Common Files\\VST3";
    system.closedRoots = { "C:\\ProgramData", "C:\\Users\\Public", "C:\\Users\\Default" };
    system.profilesRoot = "C:\\Users";
    system.ownProfile = "C:\\Users\\Ann";

    struct Case
    {
        const char* folder;
        bool vendor, vst3; // permitted as the vendor folder, as the VST3 folder
    };

    const Case cases[] = {
        { "C:\\Orlvane Audio", true, true },
        { "C:\\Users\\Ann\\Documents\\Orlvane Audio", true, true },
        { "D:\\Audio\\VST3", true, true },
        { "Z:\\tmp\\Orlvane", true, true },
        { "C:\\Windows2\\Data", true, true },
        { "C:\\Program Files\\Orlvane Audio", true, true },
        { "C:\\Program Files\\Orlvane Audio\\Data", true, true },
        { "c:\\program files (x86)\\ORLVANE AUDIO\\Data", true, true },

        { "C:\\Windows", false, false },
        { "C:\\Windows\\Orlvane Audio", false, false },
        { "c:\\WINDOWS\\System32\\x", false, false },
        { "C:\\Users\\..\\Windows\\Temp", false, false },
        { "C:\\Program Files", false, false },
        { "C:\\Program Files (x86)", false, false },
        { "C:\\Program Files\\Other Vendor\\Data", false, false },
        { "C:\\Program Files (x86)\\Steam", false, false },
        { "C:\\Program Files\\Orlvane Audio Tools\\Data", false, false },
        { "C:\\Program Files\\Common Files", false, false },
        { "C:\\Program Files\\Common Files\\VST3 Other", false, false },

        // plug-ins go to the standard VST3 folder anyway; it is no place for the vendor's data
        { "C:\\Program Files\\Common Files\\VST3", false, true },
        { "C:\\Program Files\\Common Files\\VST3\\Orlvane", false, true },

        // shared by all users, read at every start, or another user's
        { "C:\\ProgramData\\Orlvane Audio", false, false },
        { "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp", false, false },
        { "C:\\Users\\Public\\OrlData", false, false },
        { "C:\\Users\\Default\\Orlvane", false, false },
        { "C:\\Users", false, false },
        { "C:\\Users\\Ann", false, false },
        { "C:\\Users\\Bob\\Documents\\Orlvane Audio", false, false },
        { "C:\\Users\\Annabel\\Orlvane", false, false },
        { "c:\\users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup", false, false },

        { "C:\\", false, false },
        { "D:\\", false, false },
        { "C:", false, false },
        { "Orlvane Audio", false, false },
        { "\\\\server\\share\\Orlvane", false, false },
        { "", false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isPermittedTargetFolder (c.folder, TargetFolder::vendor, system), c.vendor) << c.folder;
        EXPECT_EQ (isPermittedTargetFolder (c.folder, TargetFolder::vst3, system), c.vst3) << c.folder;
    }

    // without the user's own profile, nothing below the profiles root is theirs
    auto unknownUser = system;
    unknownUser.ownProfile = {};
    EXPECT_FALSE (isPermittedTargetFolder ("C:\\Users\\Ann\\Documents\\Orlvane Audio", TargetFolder::vendor, unknownUser));
    EXPECT_TRUE (isPermittedTargetFolder ("D:\\Audio\\VST3", TargetFolder::vst3, unknownUser));

    // without a known Windows folder nothing can be judged, so nothing passes
    EXPECT_FALSE (isPermittedTargetFolder ("C:\\Orlvane Audio", TargetFolder::vendor, {}));
}

TEST (TargetFolders, AFolderIsInsideItselfAndItsParentsOnly)
{
    EXPECT_TRUE (isSameOrInside ("C:\\Windows", "C:\\Windows"));
    EXPECT_TRUE (isSameOrInside ("C:\\windows\\", "C:\\WINDOWS"));
    EXPECT_TRUE (isSameOrInside ("C:\\Windows\\a\\b", "C:\\Windows"));
    EXPECT_FALSE (isSameOrInside ("C:\\WindowsApps", "C:\\Windows"));
    EXPECT_FALSE (isSameOrInside ("C:\\", "C:\\Windows"));
    EXPECT_FALSE (isSameOrInside ("D:\\Windows", "C:\\Windows"));
    EXPECT_FALSE (isSameOrInside ("", "C:\\Windows"));
    EXPECT_FALSE (isSameOrInside ("C:\\Windows", ""));
}

TEST (ChildEnvironment, TheSystemsVariablesWithTheRunnersTempFolderAndTheSystemsSearchPath)
{
    EXPECT_EQ (systemSearchPath ("C:\\Windows", "C:\\Windows\\System32"),
               "C:\\Windows\\System32;C:\\Windows;C:\\Windows\\System32\\Wbem;C:\\Windows\\System32\\WindowsPowerShell\\v1.0");
    EXPECT_EQ (systemSearchPath ("", "C:\\Windows\\System32"), "");
    EXPECT_EQ (systemSearchPath ("C:\\Windows", ""), "");

    const platform::Environment system {
        { "SystemRoot", "C:\\Windows" },
        { "Path", "C:\\Windows\\system32" },
        { "TEMP", "C:\\Windows\\TEMP" },
        { "tmp", "C:\\Windows\\TEMP" },
        { "PATHEXT", ".COM;.EXE" },
        { "TEMPLATE", "kept" },
    };
    const juce::String temp = "C:\\Windows\\Temp\\" + workName + "\\temp";
    const auto child = childEnvironment (system, temp, "C:\\Windows\\System32;C:\\Windows");

    juce::StringArray lines;

    for (const auto& v : child)
        lines.add (v.name + "=" + v.value);

    const juce::StringArray expected { juce::String ("SystemRoot=C:\\Windows"), "PATHEXT=.COM;.EXE", "TEMPLATE=kept", "TEMP=" + temp, "TMP=" + temp, "PATH=C:\\Windows\\System32;C:\\Windows" };
    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n")) << "every spelling of the three names is replaced, nothing else";
}

TEST (CanonicalPath, TheFinalPathMustBeThePathItself)
{
    EXPECT_TRUE (matchesFinalPath ("C:\\Users\\Ann\\setup.exe", "\\\\?\\C:\\Users\\Ann\\setup.exe"));
    EXPECT_TRUE (matchesFinalPath ("c:\\USERS\\ann\\SETUP.EXE", "\\\\?\\C:\\Users\\Ann\\setup.exe")) << "letter case aside";
    EXPECT_TRUE (matchesFinalPath ("C:\\Users\\Ann\\setup.exe", "C:\\Users\\Ann\\setup.exe"));
    EXPECT_FALSE (matchesFinalPath ("C:\\Users\\ANNSMI~1\\setup.exe", "\\\\?\\C:\\Users\\Ann Smith\\setup.exe")) << "a short name";
    EXPECT_FALSE (matchesFinalPath ("C:\\Link\\setup.exe", "\\\\?\\D:\\Elsewhere\\setup.exe")) << "through a link";
    EXPECT_FALSE (matchesFinalPath ("C:\\Users\\Ann\\setup.exe\\", "\\\\?\\C:\\Users\\Ann\\setup.exe"));
    EXPECT_FALSE (matchesFinalPath ("", "\\\\?\\"));
    EXPECT_FALSE (matchesFinalPath (juce::String (juce::CharPointer_UTF8 ("C:\\Zo\xc3\xab")), juce::String (juce::CharPointer_UTF8 ("\\\\?\\C:\\ZO\xc3\x8b"))))
        << "only ASCII letters are compared without case";
}
} // namespace dorva
