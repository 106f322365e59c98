#include "base/Settings.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"

namespace dorva
{
bool Settings::operator== (const Settings& other) const
{
    return language == other.language
           && launchAtLogin == other.launchAtLogin
           && keepInstallers == other.keepInstallers
           && orlvaneFolder == other.orlvaneFolder
           && vst3Folder == other.vst3Folder
           && lastEmail == other.lastEmail
           && welcomed == other.welcomed;
}

juce::File settingsFile()
{
    return fileIn (dataFolder(), "settings.json");
}

Settings parseSettings (const juce::String& text)
{
    Settings s;
    const auto json = parseJson (text);

    if (! isJsonObject (json))
        return s;

    s.language = jsonText (json, "language");
    s.launchAtLogin = (bool) json.getProperty ("launch_at_login", s.launchAtLogin);
    s.keepInstallers = (bool) json.getProperty ("keep_installers", s.keepInstallers);
    s.orlvaneFolder = jsonText (json, "orlvane_folder");
    s.vst3Folder = jsonText (json, "vst3_folder");
    s.lastEmail = jsonText (json, "last_email");
    s.welcomed = (bool) json.getProperty ("welcomed", s.welcomed);

    if (s.language != "auto" && s.language != "en" && s.language != "pl")
        s.language = "auto";

    return s;
}

juce::String settingsJson (const Settings& s)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty ("language", s.language);
    object->setProperty ("launch_at_login", s.launchAtLogin);
    object->setProperty ("keep_installers", s.keepInstallers);
    object->setProperty ("orlvane_folder", s.orlvaneFolder);
    object->setProperty ("vst3_folder", s.vst3Folder);
    object->setProperty ("last_email", s.lastEmail);
    object->setProperty ("welcomed", s.welcomed);

    // JUCE's writer ends its lines with CR LF
    return juce::JSON::toString (json, false);
}

Settings loadSettings()
{
    const auto file = settingsFile();

    if (! file.existsAsFile())
        return {};

    return parseSettings (file.loadFileAsString());
}

bool saveSettings (const Settings& settings)
{
    const auto file = settingsFile();
    const auto written = file != juce::File()
                         && file.getParentDirectory().createDirectory().wasOk()
                         && replaceFileContent (file, settingsJson (settings));

    writeLocations (effectiveOrlvaneFolder (settings), effectiveVst3Folder (settings));
    return written;
}
} // namespace dorva
