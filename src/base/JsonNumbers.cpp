#include "base/JsonNumbers.h"

#include <cmath>
#include <limits>

namespace dorva
{
namespace
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    constexpr auto smallest = std::numeric_limits<juce::int64>::min();

    juce::int64 fromDouble (double d)
    {
        if (std::isnan (d))
            return 0;

        // the largest int64 is not a double; anything from 2^63 on is out of range
        if (d >= 9223372036854775808.0)
            return largest;

        if (d <= -9223372036854775808.0)
            return smallest;

        return (juce::int64) d;
    }

    juce::int64 fromText (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const auto negative = *p == '-';

        if (negative)
            ++p;

        // counted towards the sign, so that the smallest value is reached without overflow
        juce::int64 value = 0;

        for (;;)
        {
            const auto c = p.getAndAdvance();

            if (c < '0' || c > '9')
                return value;

            const auto digit = (juce::int64) (c - '0');

            if (negative ? value < (smallest + digit) / 10 : value > (largest - digit) / 10)
                return negative ? smallest : largest;

            value = value * 10 + (negative ? -digit : digit);
        }
    }
} // namespace

juce::int64 jsonInteger (const juce::var& value)
{
    if (value.isDouble())
        return fromDouble ((double) value);

    if (value.isString())
        return fromText (value.toString());

    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value;

    return 0;
}

std::int32_t jsonInt32 (const juce::var& value)
{
    return (std::int32_t) juce::jlimit<juce::int64> (std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max(),
                                                     jsonInteger (value));
}
} // namespace dorva
