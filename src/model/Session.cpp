#include "model/Session.h"

#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "model/Library.h"
#include "platform/DataProtection.h"

#include <BuildConfig.h>

namespace dorva
{
namespace
{
    juce::MemoryBlock protectionEntropy()
    {
        const auto* text = buildconfig::protectionEntropy;
        return { text, std::strlen (text) };
    }

    void wipe (juce::MemoryBlock& block)
    {
        block.fillWith (0);
        block.reset();
    }
} // namespace

juce::File sessionFile()
{
    return fileIn (dataFolder(), "session.dat");
}

juce::String sessionJson (const Session& session)
{
    auto* object = new juce::DynamicObject();
    const juce::var json (object);
    object->setProperty ("token", session.token);
    object->setProperty ("email", session.email);
    return juce::JSON::toString (json, true);
}

Session parseSession (const juce::String& text)
{
    const auto json = parseJson (text);

    if (! isJsonObject (json))
        return {};

    return { jsonText (json, "token"), jsonText (json, "email") };
}

Session loadSession()
{
    const auto file = sessionFile();
    juce::MemoryBlock blob;

    if (! file.existsAsFile() || ! file.loadFileAsData (blob) || blob.isEmpty())
        return {};

    auto plain = platform::unprotectForUser (blob, protectionEntropy());

    if (! plain.has_value())
        return {};

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (plain->getData()), (int) plain->getSize());
    wipe (*plain);
    return parseSession (text);
}

bool saveSession (const Session& session)
{
    const auto text = sessionJson (session);
    juce::MemoryBlock plain (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto blob = platform::protectForUser (plain, "Orlvane Audio Manager session", protectionEntropy());
    wipe (plain);

    if (! blob.has_value())
        return false;

    const auto file = sessionFile();
    return file != juce::File()
           && file.getParentDirectory().createDirectory().wasOk()
           && replaceFileContent (file, blob->getData(), blob->getSize());
}

void clearSession()
{
    sessionFile().deleteFile();
    libraryFile().deleteFile();
}
} // namespace dorva
