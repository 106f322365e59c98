#include "ui/PageDrawing.h"

#include <gtest/gtest.h>

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

// The letter on the account page's avatar and in the sidebar's account strip.
TEST (AvatarLetter, IsTheAddresssFirstCharacterInCapitals)
{
    const struct
    {
        juce::String email, letter;
    } cases[] = {
        { "anna@example.com", "A" },
        { "Anna@example.com", "A" },
        { utf8 ("\xc5\x82ucja@example.com"), utf8 ("\xc5\x81") }, // ł gives Ł
        { utf8 ("\xc5\xbc"
                "aneta@example.com"),
          utf8 ("\xc5\xbb") }, // ż gives Ż
        { "1st@example.com", "1" },
        { "", "" }, // no address, no letter
    };

    for (const auto& c : cases)
        EXPECT_EQ (dorva::ui::avatarLetter (c.email), c.letter) << c.email;
}
