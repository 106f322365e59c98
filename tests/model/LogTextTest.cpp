#include "base/LogText.h"

#include <gtest/gtest.h>

namespace dorva
{
TEST (LogText, ControlCharactersAreWrittenOut)
{
    struct Case
    {
        const char* what;
        juce::String text, line;
    };

    const Case cases[] = {
        { "plain text", "Link: orlvane://product/aurora-reverb", "Link: orlvane://product/aurora-reverb" },
        { "a forged line", "Link: orlvane://x\r\n! Aurora Reverb 9.9.9 is installed.", "Link: orlvane://x\\r\\n! Aurora Reverb 9.9.9 is installed." },
        { "a lone line feed and a tab", "a\nb\tc", "a\\nb\\tc" },
        { "SOH, escape and DEL", juce::String::charToString (1) + "x" + juce::String::charToString (0x1b) + "[2J" + juce::String::charToString (0x7f), "\\x01x\\x1b[2J\\x7f" },
        { "C1 controls", "x" + juce::String::charToString (0x85) + "y" + juce::String::charToString (0x9b), "x\\u0085y\\u009b" },
        { "line and paragraph separators", juce::String::charToString (0x2028) + juce::String::charToString (0x2029), "\\u2028\\u2029" },
        { "other text kept", juce::String::fromUTF8 ("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xe2\x80\x94 \xc2\xa0"), juce::String::fromUTF8 ("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xe2\x80\x94 \xc2\xa0") },
        { "paths kept as they read", "Cannot write to C:\\Users\\demo\\Orlvane", "Cannot write to C:\\Users\\demo\\Orlvane" },
        { "empty", "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (escapedForLog (c.text), c.line) << c.what;
}
} // namespace dorva
