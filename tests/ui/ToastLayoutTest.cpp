// A toast's text stays inside the card's text column, whatever words it holds.

#include "kit/Fonts.h"
#include "kit/WordBreaks.h"
#include "ui/Toasts.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
TEST (ToastLayout, EveryLineStaysInsideTheColumnAndLongWordsBreakAfterTheirSeparators)
{
    const juce::String folder ("C:\\orlvane-tests\\ui_tests-3d86cd66da5a\\SettingsViewTest.Gallery\\scratch\\Plug-ins on a read-only medium\\Orlvane Audio");
    const auto polish = juce::String::fromUTF8 ("Nie mo\xc5\xbcna zapisywa\xc4\x87 w folderze {0}. Wybierz inny folder.");

    struct Case
    {
        const char* what;
        juce::String text;
        juce::juce_wchar separator; // where the pieces of its long word end (0: by character)
    };

    const Case cases[] = {
        { "the settings page's error", "Cannot write to " + folder + ". Choose another folder.", '\\' },
        { "the same in Polish", polish.replace ("{0}", folder), '\\' },
        { "an address", "Could not open https://localhost:8443/products/aurora-reverb/releases/2.1.0/notes/with/a/long/path/in/it", '/' },
        { "a word without separators", juce::String::repeatedString ("W", 90) + " and more", 0 },
        { "a short notice", "Aurora Reverb 2.1.0 is installed.", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto layout = Toasts::layoutText (c.text);
        // the text the layout was made of: its lines are ranges of it
        const auto laidOut = orlvane::ui::breakLongWords (c.text, orlvane::ui::font (14.0f, 500), Toasts::textWidth);
        juce::String joined;

        ASSERT_GT (layout.getNumLines(), 0);

        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            const auto& line = layout.getLine (i);
            const auto bounds = line.getLineBoundsX();
            const auto text = laidOut.substring (line.stringRange.getStart(), line.stringRange.getEnd()).trim();
            EXPECT_GE (bounds.getStart(), -0.5f) << text;
            EXPECT_LE (bounds.getEnd(), Toasts::textWidth + 0.5f) << text;
            joined += text;
        }

        // every character is laid out, in order
        EXPECT_EQ (joined.removeCharacters (" \n"), c.text.removeCharacters (" "));

        // the breaks inside the long word: after a separator where it has them
        const auto breaks = juce::StringArray::fromTokens (laidOut, "\n", {});
        EXPECT_EQ (breaks.size() > 1, c.text.length() > 60) << laidOut;

        for (int i = 0; c.separator != 0 && i + 1 < breaks.size(); ++i)
        {
            EXPECT_EQ (breaks[i].getLastCharacter(), c.separator) << breaks[i];
        }
    }

    EXPECT_EQ (Toasts::layoutText ("Aurora Reverb 2.1.0 is installed.").getNumLines(), 1) << "a short text is not broken";
}
} // namespace dorva::ui
