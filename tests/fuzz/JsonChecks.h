#pragma once

#include "base/JsonParse.h"

namespace dorva::fuzz
{
/** How deep a parsed value nests. */
inline int depthOf (const juce::var& value)
{
    int deepest = 0;

    if (const auto* array = value.getArray())
    {
        for (const auto& v : *array)
            deepest = juce::jmax (deepest, depthOf (v));
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
            deepest = juce::jmax (deepest, depthOf (member.value));
    }
    else
    {
        return 0;
    }

    return deepest + 1;
}

/** parseJson of the text, as the program reads it. A text that JUCE's parser would nest deeper
    than the count says crashes on the stack once the fuzzer repeats it; a parsed value is never
    deeper than counted, nor than the limit. */
inline juce::var checkedParse (const juce::String& text)
{
    const auto counted = jsonNestingDepth (text);
    const auto json = parseJson (text);

    if (! json.isVoid() && (counted < 0 || depthOf (json) > juce::jmin (counted, maxJsonDepth)))
        __builtin_trap();

    return json;
}
} // namespace dorva::fuzz
