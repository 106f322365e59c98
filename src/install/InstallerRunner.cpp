#include "install/InstallerRunner.h"

#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/LogText.h"
#include "base/ProgramConstants.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "base/crypto/Sha256.h"
#include "install/ChildEnvironment.h"
#include "install/FolderGuard.h"
#include "install/InstalledScan.h"
#include "install/InstallerCommand.h"
#include "install/JobFile.h"
#include "install/JobStatus.h"
#include "install/TargetFolders.h"
#include "install/WorkFolder.h"
#include "platform/ChildProcess.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileOwner.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SecuredFolder.h"

#include <map>
#include <optional>
#include <vector>

namespace dorva
{
namespace
{
    /** job.log: one line per event, the local time in ISO 8601 form first; the job file's texts
        in it (paths, names) cannot start a line of their own. */
    class JobLog
    {
    public:
        explicit JobLog (const juce::File& f)
            : file (f)
        {
        }

        void add (const juce::String& text) const
        {
            juce::FileOutputStream out (file);

            if (out.openedOk())
                out.writeText (juce::Time::getCurrentTime().toISO8601 (true) + " " + escapedForLog (text) + "\r\n", false, false, nullptr);
        }

    private:
        juce::File file;
    };

    /** The job file's text, read once: the unelevated side could still change the file, so the
        size limit applies to what is read, not only to the size seen before. */
    std::optional<juce::String> readJobText (const juce::File& file)
    {
        juce::FileInputStream in (file);
        juce::MemoryBlock bytes;

        if (! in.openedOk())
            return std::nullopt;

        in.readIntoMemoryBlock (bytes, (ssize_t) (maxJobFileBytes + 1));

        if ((juce::int64) bytes.getSize() > maxJobFileBytes || in.getStatus().failed())
            return std::nullopt;

        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    }

    void deleteCopy (const juce::File& copy)
    {
        platform::setNormalAttributes (copy.getFullPathName());
        copy.deleteFile();
    }

    /** The highest version each product's machine receipt gave at any point of the job: an
        uninstall earlier in the same job removes the receipt, and must not lower the floor that
        a later install of an older version is judged against. */
    class VersionFloors
    {
    public:
        /** Takes in what the product's machine receipt says now. */
        void note (const juce::String& product)
        {
            const auto version = machineReceiptVersion (product);

            if (version.isEmpty())
                return;

            auto& floor = floors[product];

            if (floor.isEmpty() || compareVersions (version, floor) > 0)
                floor = version;
        }

        juce::String floorOf (const juce::String& product) const
        {
            const auto found = floors.find (product);
            return found != floors.end() ? found->second : juce::String();
        }

    private:
        std::map<juce::String, juce::String> floors;
    };

    /** Why a verified copy may still not run, as the end of its job.log line; nullptr when it
        may. */
    const char* refusalBeforeRunning (const JobItem& item, const juce::String& versionFloor)
    {
        if (item.selfUpdate)
            return isAcceptableVersion (true, item.version, programVersion, {}) ? nullptr : ": the offered Manager version is not newer than the running one";

        if (! isAcceptableVersion (false, item.version, programVersion, versionFloor))
            return ": the offered version is older than the installed one";

        return nullptr;
    }

    const char* folderRefusal (TargetFolder kind)
    {
        return kind == TargetFolder::vendor ? ": folder refused (orlvane_folder)" : ": folder refused (vst3_folder)";
    }

    class Runner
    {
    public:
        Runner (const juce::File& work, const juce::File& stageFolder, const platform::Environment& childEnvironment, juce::String userSid, SystemFolders folders)
            : workFolder (work)
            , stage (stageFolder)
            , environment (childEnvironment)
            , user (std::move (userSid))
            , system (std::move (folders))
            , log (work.getChildFile (jobLogFileName))
        {
        }

        int handle (int index, const juce::var& json)
        {
            const auto parsed = parseJobItem (json);

            if (parsed.code.isNotEmpty())
            {
                log.add ("item " + juce::String (index) + " refused: " + parsed.code);
                return -1;
            }

            floors.note (parsed.item.product);
            const auto result = parsed.item.uninstall ? uninstall (parsed.item) : install (index, parsed.item);
            floors.note (parsed.item.product);
            return result;
        }

        /** Every copy goes, and the stage folder with them; a self-update installer that still
            runs keeps its copy, and the folder stays with it. */
        void cleanUp() const
        {
            for (const auto& copy : copies)
                deleteCopy (copy);

            if (stage.isDirectory() && stage.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                stage.deleteFile();
        }

    private:
        int uninstall (const JobItem& item) const
        {
            // the job's own "file" is never used: only the machine receipt names an uninstaller
            const auto uninstaller = machineReceiptUninstaller (item.product);

            if (! isSafeUninstallerPath (uninstaller, allowedProgramRoots())
                || ! juce::File (uninstaller).existsAsFile()
                || ! isCanonicalPath (uninstaller))
            {
                log.add (item.product + ": uninstaller refused (path)");
                return -1;
            }

            // the folders where it deletes: those the runner handed to the product's installers,
            // and the plug-in's folder of the receipt; held while it runs
            FolderGuard guard (system, true, user);
            auto folders = productFoldersOf (item.product);

            if (const auto receipt = machineReceiptOf (item.product); receipt.has_value() && receipt->components["vst3"].isNotEmpty())
                folders.push_back ({ normalisedFilePath (receipt->components["vst3"]).upToLastOccurrenceOf ("\\", false, false), TargetFolder::vst3 });

            for (const auto& folder : folders)
            {
                if (! guard.secure (folder.path, folder.kind))
                {
                    log.add (item.product + folderRefusal (folder.kind));
                    return -1;
                }
            }

            const auto code = platform::runProcess (uninstallerArguments (uninstaller),
                                                    juce::File (uninstaller).getParentDirectory().getFullPathName(),
                                                    true,
                                                    &environment);
            log.add (item.product + ": uninstaller exit code " + juce::String (code));
            return code;
        }

        int install (int index, const JobItem& item)
        {
            const auto copy = stage.getChildFile (stageCopyName (index));
            copies.add (copy);

            if (! copyInstaller (item.file, item.size, copy.getFullPathName(), user) || ! copy.existsAsFile())
            {
                log.add (item.product + ": the installer could not be copied");
                return -1;
            }

            const auto refuse = [&] (const char* reason)
            {
                log.add (item.product + reason);
                deleteCopy (copy);
                return -1;
            };

            const auto hash = sha256OfFile (copy);
            const auto size = copy.getSize();

            if (hash.isEmpty() || hash != item.sha256 || (item.size != 0 && item.size != size))
                return refuse (": checksum of the copy does not match");

            if (! checkReleaseSignature (item.product, platformName, item.version, hash, size, item.signature, item.keyId))
                return refuse (": release signature missing or invalid");

            if (const auto* reason = refusalBeforeRunning (item, floors.floorOf (item.product)))
                return refuse (reason);

            const auto logPath = workFolder.getChildFile (installerLogName (item.product, index)).getFullPathName();
            const auto command = installerArguments (copy.getFullPathName(), item, logPath);

            if (command.isEmpty())
                return refuse (": arguments refused");

            if (item.selfUpdate)
            {
                // not waited for: it replaces the running program, which quits once it started
                if (platform::runProcess (command, stage.getFullPathName(), false, &environment) == 0)
                {
                    log.add (item.product + ": the Dorva's installer started");
                    return 0;
                }

                return refuse (": installer exit code -1");
            }

            // judged as late as possible, just before the installer runs, and held while it runs:
            // the user can still change what lies on those paths
            FolderGuard guard (system, true, user);

            if (! guard.secure (item.orlvaneFolder, TargetFolder::vendor))
                return refuse (folderRefusal (TargetFolder::vendor));

            if (! item.standardVst3 && ! guard.secure (item.vst3Folder, TargetFolder::vst3))
                return refuse (folderRefusal (TargetFolder::vst3));

            recordProductFolder (item.product, item.orlvaneFolder, TargetFolder::vendor);

            if (! item.standardVst3)
                recordProductFolder (item.product, item.vst3Folder, TargetFolder::vst3);

            const auto code = platform::runProcess (command, stage.getFullPathName(), true, &environment);
            log.add (item.product + ": installer exit code " + juce::String (code));
            deleteCopy (copy);
            return code;
        }

        juce::File workFolder, stage;
        /** Every child gets this one, never the runner's own (which the unelevated user made). */
        platform::Environment environment;
        /** The signed-in user, the job file's owner: installers are copied only when they may
            read them. */
        juce::String user;
        /** The system's folders, with the profile of the job file's owner. */
        SystemFolders system;
        JobLog log;
        juce::Array<juce::File> copies;
        VersionFloors floors;
    };
} // namespace

bool matchesFinalPath (const juce::String& path, const juce::String& finalPath)
{
    const auto final = finalPath.startsWith ("\\\\?\\") ? finalPath.substring (4) : finalPath;
    return path.isNotEmpty() && equalsAsciiIgnoreCase (final, path);
}

bool isCanonicalPath (const juce::String& path)
{
    const auto final = platform::finalPathOf (path);
    return final.has_value() && matchesFinalPath (path, *final);
}

bool copyInstaller (const juce::String& source, juce::int64 expectedSize, const juce::String& destination, const juce::String& readerSid)
{
    if (expectedSize <= 0 || ! juce::File::isAbsolutePath (source) || ! juce::File (source).existsAsFile())
        return false;

    const auto attributes = platform::fileAttributes (source);

    if (! attributes.has_value() || attributes->reparsePoint || ! isCanonicalPath (source))
        return false;

    return platform::copyExactFile (source, expectedSize, destination, readerSid);
}

std::optional<InstalledProduct> machineReceiptOf (const juce::String& productCode)
{
    if (! isValidProductCode (productCode))
        return std::nullopt;

    const auto text = platform::readRegistryString (platform::RegistryHive::localMachine,
                                                    juce::String (receiptsKey) + "\\" + productCode,
                                                    "receipt",
                                                    maxReceiptBytes);

    if (! text.has_value() || text->isEmpty())
        return std::nullopt;

    auto record = parseInstalledRecord (*text, allowedProgramRoots(), InstalledSource::machineReceipt);

    if (! record.valid || record.product != productCode)
        return std::nullopt;

    return record;
}

juce::String machineReceiptUninstaller (const juce::String& productCode)
{
    const auto record = machineReceiptOf (productCode);
    return record.has_value() ? record->uninstaller : juce::String();
}

juce::String machineReceiptVersion (const juce::String& productCode)
{
    const auto record = machineReceiptOf (productCode);
    return record.has_value() ? record->version : juce::String();
}

int runInstallers (const juce::String& jobPath, const juce::String& workFolderName)
{
    if (! platform::isProcessElevated())
        return 2;

    if (! isPlainAbsolutePath (jobPath) || ! juce::File::isAbsolutePath (jobPath))
        return 2;

    const juce::File jobFile (jobPath);

    if (! jobFile.existsAsFile() || jobFile.getSize() > maxJobFileBytes || ! isWorkFolderName (workFolderName))
        return 2;

    const auto text = readJobText (jobFile);

    if (! text.has_value())
        return 2;

    const auto job = parseJson (*text);
    const auto* items = job.getProperty ("items", {}).getArray();

    if (! isJsonObject (job) || items == nullptr || items->size() > maxJobItems || ! isValidJobId (jsonText (job, "id")))
        return 2;

    const auto workFolder = workDirectoryFor (workFolderName);
    const auto stage = workFolder.getChildFile (stageFolderName);
    const auto temp = workFolder.getChildFile (tempFolderName);
    const auto environment = installerEnvironment (temp.getFullPathName());

    if (workFolder == juce::File() || ! environment.has_value()
        || ! platform::createSecuredFolder (workFolder.getFullPathName(), workFolderSddl)
        || ! platform::createSecuredFolder (stage.getFullPathName(), stageFolderSddl)
        || ! platform::createSecuredFolder (temp.getFullPathName(), stageFolderSddl))
        return 2;

    const auto statusFile = workFolder.getChildFile (statusFileName);
    // the signed-in user is the job file's owner: only their own profile is theirs to name
    const auto owner = platform::fileOwnerSid (jobFile.getFullPathName());
    const auto ownProfile = owner.has_value() ? platform::profileFolderOf (*owner).value_or ("") : juce::String();
    Runner runner (workFolder, stage, *environment, owner.value_or (""), systemFolders (ownProfile));
    std::vector<int> codes;

    // each replacement is a new file, given the reader's access again
    const auto statusSddl = statusFileSddl (owner.value_or (""));
    const auto status = [&] (int current)
    {
        writeStatus (statusFile, current, codes, {});
        platform::applySecurityDescriptor (statusFile.getFullPathName(), statusSddl);
    };

    for (int i = 0; i < items->size(); ++i)
    {
        status (i);
        codes.push_back (runner.handle (i, items->getReference (i)));
    }

    status (items->size());
    runner.cleanUp();
    return 0;
}
} // namespace dorva
