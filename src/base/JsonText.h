#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** A JSON object (juce::var's isObject() also holds for arrays). */
inline bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

/** The text of a JSON value as the records read it: a string as it is, a number or boolean as
    its variant text, anything else (missing, null, an object or an array) as an empty text,
    so that no "Object 0x…" or "[Array]" placeholder ever reaches a record. */
inline juce::String jsonText (const juce::var& value)
{
    if (value.isString())
        return value.toString();

    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();

    return {};
}

/** jsonText of one member of an object; empty when the value is not an object. */
inline juce::String jsonText (const juce::var& object, const juce::Identifier& member)
{
    return jsonText (object.getProperty (member, {}));
}
} // namespace dorva
