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

std::unique_ptr<FileReplacement> prepareLibrary (const juce::var& catalogue, const juce::var& account)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty ("catalog", catalogue);
    object->setProperty ("account", isJsonObject (account) ? account : juce::var());
    object->setProperty ("saved_at", (juce::int64) (juce::Time::currentTimeMillis() / 1000));

    // a large catalogue's megabytes go from the stream to the file, never copied into a text
    juce::MemoryOutputStream text (1 << 16);
    writeJsonOnOneLine (text, json);
    return std::make_unique<FileReplacement> (libraryFile(), text.getData(), text.getDataSize());
}

void saveLibrary (const juce::var& catalogue, const juce::var& account)
{
    prepareLibrary (catalogue, account)->commit();
}
} // namespace dorva
