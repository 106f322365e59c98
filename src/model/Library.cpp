#include "model/Library.h"

#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/JsonText.h"
#include "base/JsonWrite.h"

namespace dorva
{
juce::File libraryFile()
{
    return fileIn (dataFolder(), "library.json");
}

juce::String libraryText (const juce::var& catalogue, const juce::var& account)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty ("catalog", catalogue);
    object->setProperty ("account", isJsonObject (account) ? account : juce::var());
    object->setProperty ("saved_at", (juce::int64) (juce::Time::currentTimeMillis() / 1000));
    return jsonOnOneLine (json);
}

void saveLibraryText (const juce::String& text)
{
    replaceFileContent (libraryFile(), text);
}

void saveLibrary (const juce::var& catalogue, const juce::var& account)
{
    saveLibraryText (libraryText (catalogue, account));
}
} // namespace dorva
