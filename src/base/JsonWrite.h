#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** The same text as juce::JSON::toString (value, true), written in runs of plain bytes rather
    than a call per character: a large catalogue's library.json takes a fraction of the time. */
juce::String jsonOnOneLine (const juce::var& value);

/** The same text's UTF-8 bytes appended to out. */
void writeJsonOnOneLine (juce::MemoryOutputStream& out, const juce::var& value);
} // namespace dorva
