#include "install/InstallerRunner.h"

#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/LogText.h"
#include "base/ProgramConstants.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "base/crypto/Sha256.h"
#include "install/ChildEnvironment.h"
#include "install/InstalledProducts.h"
#include "install/InstallerCommand.h"
#include "install/JobFile.h"
#include "install/JobStatus.h"
#include "install/TargetFolders.h"
#include "install/WorkFolder.h"
#include "platform/ChildProcess.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SecuredFolder.h"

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

    /** Why a verified copy may still not run, as the end of its job.log line; nullptr when it
        may. */
    const char* refusalBeforeRunning (const JobItem& item)
    {
        if (item.selfUpdate)
            return isAcceptableVersion (true, item.version, programVersion, {}) ? nullptr : ": the offered Manager version is not newer than the running one";

        if (! isAcceptableVersion (false, item.version, programVersion, machineReceiptVersion (item.product)))
            return ": the offered version is older than the installed one";

        // judged as late as possible, just before the installer runs: the user can still change
        // what lies on those paths
        if (! isAcceptableTargetFolder (item.orlvaneFolder, TargetFolder::vendor))
            return ": folder refused (orlvane_folder)";

        if (! item.standardVst3 && ! isAcceptableTargetFolder (item.vst3Folder, TargetFolder::vst3))
            return ": folder refused (vst3_folder)";

        return nullptr;
    }

    class Runner
    {
    public:
        Runner (const juce::File& work, const juce::File& stageFolder, const platform::Environment& childEnvironment)
            : workFolder (work)
            , stage (stageFolder)
            , environment (childEnvironment)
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

            return parsed.item.uninstall ? uninstall (parsed.item) : install (index, parsed.item);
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

            if (! copyInstaller (item.file, item.size, copy.getFullPathName()) || ! copy.existsAsFile())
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

            if (const auto* reason = refusalBeforeRunning (item))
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

            const auto code = platform::runProcess (command, stage.getFullPathName(), true, &environment);
            log.add (item.product + ": installer exit code " + juce::String (code));
            deleteCopy (copy);
            return code;
        }

        juce::File workFolder, stage;
        /** Every child gets this one, never the runner's own (which the unelevated user made). */
        platform::Environment environment;
        JobLog log;
        juce::Array<juce::File> copies;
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

bool copyInstaller (const juce::String& source, juce::int64 expectedSize, const juce::String& destination)
{
    if (expectedSize <= 0 || ! juce::File::isAbsolutePath (source) || ! juce::File (source).existsAsFile())
        return false;

    const auto attributes = platform::fileAttributes (source);

    if (! attributes.has_value() || attributes->reparsePoint || ! isCanonicalPath (source))
        return false;

    return platform::copyExactFile (source, expectedSize, destination);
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
    Runner runner (workFolder, stage, *environment);
    std::vector<int> codes;

    for (int i = 0; i < items->size(); ++i)
    {
        writeStatus (statusFile, i, codes, {});
        codes.push_back (runner.handle (i, items->getReference (i)));
    }

    writeStatus (statusFile, items->size(), codes, {});
    runner.cleanUp();
    return 0;
}
} // namespace dorva
