#include "install/InstalledByDorvaFile.h"

#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"

namespace dorva
{
juce::File installedByDorvaFile()
{
    return fileIn (dataFolder(), "installed-by-dorva.json");
}

void readInstalledByDorva (InstalledHashes& hashes, const juce::String& text)
{
    // JUCE's parser reads on past the end of a text that stops right after a "-"; a JSON object
    // ends with "}" in any case
    const auto trimmed = text.trim();

    if (! trimmed.startsWithChar ('{') || ! trimmed.endsWithChar ('}'))
        return;

    const auto json = parseJson (trimmed);

    if (auto* object = json.getDynamicObject())
        for (const auto& member : object->getProperties())
            hashes[member.name.toString()] = jsonText (member.value);
}

void loadInstalledByDorva (InstalledHashes& hashes)
{
    const auto file = installedByDorvaFile();

    if (file.existsAsFile())
        readInstalledByDorva (hashes, file.loadFileAsString());
}

juce::String installedByDorvaJson (const InstalledHashes& hashes)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);

    // the map's order is the code order
    for (const auto& [code, hash] : hashes)
        if (code.isNotEmpty())
            object->setProperty (code, hash);

    // JUCE's writer ends its lines with CR LF
    return juce::JSON::toString (json, false, 15);
}

bool saveInstalledByDorva (const InstalledHashes& hashes)
{
    const auto file = installedByDorvaFile();

    return file != juce::File()
           && file.getParentDirectory().createDirectory().wasOk()
           && replaceFileContent (file, installedByDorvaJson (hashes));
}
} // namespace dorva
