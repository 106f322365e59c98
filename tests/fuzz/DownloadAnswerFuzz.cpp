#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "install/DownloadAnswer.h"

#include "FuzzInput.h"
#include "JsonChecks.h"
#include "SignedAnswer.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

// The download answer comes from the server, or from whoever sits in its place: whatever it
// holds, an accepted answer keeps every rule, and its numbers are read without overflow (UBSan
// stops the run at an out-of-range conversion). The members of the input replace those of a
// release signed with the build's key, so that the accepted path is reached too.
namespace
{
bool matchesWhenPresent (const juce::var& answer, const char* member, const juce::String& expected)
{
    return ! answer.getDynamicObject()->hasProperty (member) || dorva::jsonText (answer, member) == expected;
}

void check (const juce::var& answer, bool selfUpdate, const juce::String& installedVersion)
{
    dorva::Task task;
    task.productCode = dorva::test::signedRelease::productCode;
    task.selfUpdate = selfUpdate;
    task.state = dorva::TaskState::preparing;

    const auto checked = dorva::checkDownloadAnswer (answer, task, dorva::platformName, installedVersion);
    const auto& t = checked.task;

    if (t.productCode != task.productCode || t.selfUpdate != selfUpdate || t.state != task.state || t.file.isNotEmpty())
        __builtin_trap();

    if (! checked.isAccepted())
        return;

    if (! dorva::isJsonObject (answer) || ! matchesWhenPresent (answer, "product", t.productCode) || ! matchesWhenPresent (answer, "platform", dorva::platformName))
        __builtin_trap();

    if (! dorva::isSafeUrl (t.url) || ! dorva::isSha256Hex (t.sha256) || t.size <= 0 || ! dorva::isValidVersion (t.version)
        || ! dorva::isSafeInstallerName (t.fileName, dorva::platformName))
        __builtin_trap();

    if (! dorva::checkReleaseSignature (t.productCode, dorva::platformName, t.version, t.sha256, t.size, t.signature, t.keyId)
        || ! dorva::isAcceptableVersion (selfUpdate, t.version, dorva::programVersion, installedVersion))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::jsonInputText (data, size);

    if (! input.has_value())
        return -1;

    const auto& text = *input;

    // the text as a whole answer, which rarely passes the rules, with every kind of task; read
    // as the client reads an answer, so that one nested too deeply is refused first
    const auto json = dorva::fuzz::checkedParse (text);

    for (const auto installed : { "", "2.0" })
        for (const auto selfUpdate : { false, true })
            check (json, selfUpdate, installed);

    // a verification costs milliseconds under the sanitizers: one kind of task per input below
    const auto selfUpdate = size % 2 == 1;
    const auto installed = size % 3 == 0 ? "2.0" : "";

    // the members of an object replacing the signed ones
    if (auto* object = json.getDynamicObject())
    {
        auto merged = dorva::test::signedAnswer();

        for (const auto& member : object->getProperties())
            merged.getDynamicObject()->setProperty (member.name, member.value);

        check (merged, selfUpdate, installed);
    }

    // the text as the value of one signed member, so that numbers and texts of every kind reach
    // each member quickly
    static const char* const members[] = { "product", "platform", "version", "url", "name", "sha256", "size", "signature", "signature_kid" };
    const auto value = dorva::fuzz::checkedParse ("{\"v\": " + text + "}")["v"];

    if (! value.isVoid())
    {
        auto answer = dorva::test::signedAnswer();
        answer.getDynamicObject()->setProperty (members[(size_t) text.hashCode() % std::size (members)], value);
        check (answer, selfUpdate, installed);
    }

    return 0;
}
