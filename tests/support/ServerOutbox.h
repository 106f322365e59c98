#pragma once

#include <juce_core/juce_core.h>

namespace dorva::test
{
/** The newest code the reference server's outbox (data/outbox.log, one JSON line an e-mail)
    holds for the address; empty when it holds none. */
inline juce::String newestCodeFor (const juce::File& outbox, const juce::String& email)
{
    juce::String code;
    juce::StringArray lines;
    lines.addLines (outbox.loadFileAsString());

    for (const auto& line : lines)
        if (const auto entry = juce::JSON::parse (line); entry["to"].toString() == email)
            code = entry["code"].toString();

    return code;
}
} // namespace dorva::test
