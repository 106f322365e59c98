#include "install/JobStatus.h"

#include "base/FileReplacement.h"
#include "base/JsonNumbers.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "install/JobFile.h"

namespace dorva
{
namespace
{
    // the runner writes numbers only: anything else would read 0, a success, so it counts as refused
    int resultCode (const juce::var& value)
    {
        return value.isInt() || value.isInt64() || value.isDouble() ? jsonInt32 (value) : -1;
    }
} // namespace

juce::String jobStatusText (int current, const std::vector<int>& codes, const juce::String& error)
{
    juce::Array<juce::var> list;

    for (auto code : codes)
        list.add (code);

    auto* object = new juce::DynamicObject();
    object->setProperty ("current", current);
    object->setProperty ("codes", list);
    object->setProperty ("error", error);
    return juce::JSON::toString (juce::var (object), true, 15);
}

bool writeStatus (const juce::File& statusFile, int current, const std::vector<int>& codes, const juce::String& error)
{
    return replaceFileContent (statusFile, jobStatusText (current, codes, error));
}

std::optional<JobStatus> parseJobStatus (const juce::String& text)
{
    const auto json = parseJson (text);

    if (! isJsonObject (json))
        return std::nullopt;

    JobStatus status;
    status.current = jsonInt32 (json.getProperty ("current", {}));
    status.error = jsonText (json, "error");

    if (const auto* codes = json.getProperty ("codes", {}).getArray())
        for (const auto& code : *codes)
            status.codes.push_back (resultCode (code));

    return status;
}
} // namespace dorva
