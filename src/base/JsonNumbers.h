#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Whole numbers read from JSON that someone else wrote (the server's answers, the job file).
// juce::var converts them by a plain cast, which truncates a 64-bit value to 32 bits (2^32 + 1
// becomes 1) and is undefined for a double out of range; these saturate instead.
namespace dorva
{
/** A JSON number, boolean or text of digits as a 64-bit integer: a fraction is cut off towards
    0, a value out of range reads as the nearest limit, and NaN or anything else (missing, null,
    an object or an array) as 0. A text reads as juce::String's integer reading does (leading
    blanks, an optional "-", then the digits up to the first other character). */
juce::int64 jsonInteger (const juce::var& value);

/** jsonInteger limited to the 32-bit range. */
std::int32_t jsonInt32 (const juce::var& value);
} // namespace dorva
