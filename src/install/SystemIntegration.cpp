#include "install/SystemIntegration.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/ProgramConstants.h"
#include "platform/ExecutablePath.h"
#include "platform/Registry.h"

namespace dorva
{
namespace
{
    using platform::RegistryHive;

    const juce::String runKey ("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const juce::String schemeKey ("Software\\Classes\\orlvane");

    // enough for any command line Windows can store as a value of the shell
    constexpr size_t commandBufferBytes = 65536;

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
} // namespace

void setLaunchAtLogin (bool enabled)
{
    if (! enabled)
    {
        platform::deleteRegistryValue (RegistryHive::currentUser, runKey, applicationName);
        return;
    }

    const auto exe = platform::executablePath();

    if (exe.isNotEmpty())
        platform::writeRegistryString (RegistryHive::currentUser, runKey, applicationName, quoted (exe) + " --background");
}

juce::String linkSchemeProgram()
{
    const auto command = platform::readRegistryString (RegistryHive::classesRoot, "orlvane\\shell\\open\\command", {}, commandBufferBytes)
                             .value_or ("");
    const auto first = command.indexOfChar ('"');

    if (first < 0)
        return {};

    const auto second = command.indexOfChar (first + 1, '"');
    return second < 0 ? juce::String() : command.substring (first + 1, second);
}

void registerLinkScheme()
{
    const auto program = linkSchemeProgram();

    if (program.isNotEmpty() && isAbsoluteWindowsPath (program) && juce::File::isAbsolutePath (program)
        && juce::File (program).existsAsFile())
        return;

    const auto exe = platform::executablePath();

    if (exe.isEmpty())
        return;

    platform::writeRegistryString (RegistryHive::currentUser, schemeKey, {}, "URL:" + juce::String (applicationName));
    platform::writeRegistryString (RegistryHive::currentUser, schemeKey, "URL Protocol", {});
    platform::writeRegistryString (RegistryHive::currentUser, schemeKey + "\\DefaultIcon", {}, quoted (exe) + ",0");
    platform::writeRegistryString (RegistryHive::currentUser, schemeKey + "\\shell\\open\\command", {}, quoted (exe) + " " + quoted ("%1"));
}

namespace
{
    const juce::String logFolderName ("Logs");
    const juce::String logName ("manager.log");

    /** Whether the folder holds only a log folder with the log in it: what a start that opened
        the log before moving the old data left behind, and nothing of the user's. */
    bool holdsOnlyTheLog (const juce::File& folder)
    {
        const auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*", juce::File::FollowSymlinks::no);

        if (children.size() != 1 || children[0].getFileName() != logFolderName || ! children[0].isDirectory())
            return false;

        for (const auto& file : children[0].findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*", juce::File::FollowSymlinks::no))
            if (file.getFileName() != logName || ! file.existsAsFile())
                return false;

        return true;
    }
} // namespace

bool migrateLegacyFolder (const juce::File& vendorFolder)
{
    if (vendorFolder == juce::File())
        return false;

    const auto current = vendorFolder.getChildFile ("Manager");
    const auto legacy = vendorFolder.getChildFile ("Dorva");

    if (! legacy.isDirectory())
        return false;

    // exists() also holds for a plain file of that name, which must not be replaced
    if (! current.exists())
        return legacy.moveFileTo (current);

    if (! current.isDirectory() || ! holdsOnlyTheLog (current))
        return false;

    // the early log goes aside while the old folder takes the name, and comes back if it cannot
    const auto aside = vendorFolder.getNonexistentChildFile ("Manager-log", {}, false);

    if (! current.moveFileTo (aside))
        return false;

    if (! legacy.moveFileTo (current))
    {
        aside.moveFileTo (current);
        return false;
    }

    const auto earlyLog = aside.getChildFile (logFolderName).getChildFile (logName);
    const auto movedLog = current.getChildFile (logFolderName).getChildFile (logName);
    juce::MemoryBlock lines;

    // byte for byte after the old log's lines; should that fail, they stay beside the data
    if (earlyLog.existsAsFile()
        && (! earlyLog.loadFileAsData (lines) || ! movedLog.getParentDirectory().createDirectory().wasOk()
            || ! movedLog.appendData (lines.getData(), lines.getSize())))
        return true;

    aside.deleteRecursively();
    return true;
}

void migrateLegacyState()
{
    migrateLegacyFolder (vendorRoamingFolder());
    platform::deleteRegistryValue (RegistryHive::currentUser, runKey, "Orlvane Dorva");
}
} // namespace dorva
