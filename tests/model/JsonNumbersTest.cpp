// Whole numbers read from JSON written by someone else: the same reading for the server's
// answers and the job file, saturating where juce::var's casts wrap or are undefined.

#include "base/JsonNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace dorva
{
TEST (JsonNumbers, ReadSaturatingToTheirRange)
{
    constexpr auto max64 = std::numeric_limits<juce::int64>::max();
    constexpr auto min64 = std::numeric_limits<juce::int64>::min();
    constexpr juce::int64 max32 = std::numeric_limits<std::int32_t>::max();
    constexpr juce::int64 min32 = std::numeric_limits<std::int32_t>::min();

    const struct
    {
        const char* what;
        juce::var value;
        juce::int64 as64;
        juce::int64 as32;
    } cases[] = {
        { "an int", 7, 7, 7 },
        { "a negative int", -7, -7, -7 },
        { "2^32 + 1", (juce::int64) 4294967297LL, 4294967297LL, max32 },
        { "-(2^32) - 1", (juce::int64) -4294967297LL, -4294967297LL, min32 },
        { "the largest int64", max64, max64, max32 },
        { "the smallest int64", min64, min64, min32 },
        { "a whole double", 5.0e9, 5000000000LL, max32 },
        { "a fraction is cut towards 0", -2.9, -2, -2 },
        { "a double beyond 64 bits", 1.0e300, max64, max32 },
        { "2^63 as a double", 9223372036854775808.0, max64, max32 },
        { "a double hugely negative", -1.0e300, min64, min32 },
        { "infinity", std::numeric_limits<double>::infinity(), max64, max32 },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 0, 0 },
        { "true", true, 1, 1 },
        { "false", false, 0, 0 },
        { "a text of digits", "123", 123, 123 },
        { "a text with blanks and trailing letters", "  -42abc", -42, -42 },
        { "a text of 2^32 + 1", "4294967297", 4294967297LL, max32 },
        { "a text beyond 64 bits", "99999999999999999999", max64, max32 },
        { "a text of the smallest int64", "-9223372036854775808", min64, min32 },
        { "a text below the smallest int64", "-9223372036854775809", min64, min32 },
        { "a text without digits", "abc", 0, 0 },
        { "an empty text", "", 0, 0 },
        { "missing", juce::var(), 0, 0 },
        { "an array", juce::Array<juce::var> { 5 }, 0, 0 },
        { "an object", juce::var (new juce::DynamicObject()), 0, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (jsonInteger (c.value), c.as64) << c.what;
        EXPECT_EQ (jsonInt32 (c.value), c.as32) << c.what;
    }
}
} // namespace dorva
