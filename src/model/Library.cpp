#include "model/Library.h"

#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/JsonText.h"

namespace dorva
{
juce::File libraryFile()
{
    return fileIn (dataFolder(), "library.json");
}

void saveLibrary (const juce::var& catalogue, const juce::var& account)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty ("catalog", catalogue);
    object->setProperty ("account", isJsonObject (account) ? account : juce::var());
    object->setProperty ("saved_at", (juce::int64) (juce::Time::currentTimeMillis() / 1000));

    replaceFileContent (libraryFile(), juce::JSON::toString (json, true));
}
} // namespace dorva
