#include "base/ChosenFolders.h"

#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/ProgramConstants.h"
#include "platform/Environment.h"
#include "platform/KnownFolders.h"

namespace dorva
{
namespace
{
    juce::File windowsFolder (const juce::String& path)
    {
        return isAbsoluteWindowsPath (path) && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
} // namespace

bool isAbsoluteWindowsPath (const juce::String& path)
{
    return path.startsWithChar ('\\') || (path.length() >= 2 && path[1] == ':');
}

juce::File defaultOrlvaneFolder()
{
    const auto drive = platform::environmentVariable ("SystemDrive").value_or ("");
    const auto folder = windowsFolder (drive + "\\Orlvane Audio");

    // an empty or odd variable ("D" without its colon) must not leave the installers without a folder
    return folder != juce::File() && drive.isNotEmpty() ? folder : windowsFolder ("C:\\Orlvane Audio");
}

juce::File defaultVst3Folder()
{
    const auto programFiles = platform::knownFolderPath (platform::KnownFolder::programFiles);
    return programFiles.isEmpty() ? juce::File() : windowsFolder (programFiles + "\\Common Files\\VST3");
}

juce::File effectiveOrlvaneFolder (const Settings& settings)
{
    const auto chosen = windowsFolder (settings.orlvaneFolder);
    return chosen != juce::File() ? chosen : defaultOrlvaneFolder();
}

juce::File effectiveVst3Folder (const Settings& settings)
{
    const auto chosen = windowsFolder (settings.vst3Folder);
    return chosen != juce::File() ? chosen : defaultVst3Folder();
}

bool isStandardVst3 (const Settings& settings)
{
    return effectiveVst3Folder (settings).getFullPathName().equalsIgnoreCase (defaultVst3Folder().getFullPathName());
}

juce::File chooserStartFolder (const juce::File& folder)
{
    return folder.isDirectory() ? folder : folder.getParentDirectory();
}

juce::File locationsFile()
{
    return fileIn (vendorRoamingFolder(), "locations.json");
}

juce::String locationsJson (const juce::File& orlvaneFolder, const juce::File& vst3Folder)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty ("orlvane_folder", orlvaneFolder.getFullPathName());
    object->setProperty ("vst3_folder", vst3Folder.getFullPathName());
    object->setProperty ("written_by", applicationName);
    return juce::JSON::toString (json, false, 15);
}

void writeLocations (const juce::File& orlvaneFolder, const juce::File& vst3Folder)
{
    const auto file = locationsFile();

    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return;

    const auto text = locationsJson (orlvaneFolder, vst3Folder);

    // installers may watch the file: leave it alone when nothing changed
    if (file.existsAsFile() && file.loadFileAsString() == text)
        return;

    replaceFileContent (file, text);
}
} // namespace dorva
