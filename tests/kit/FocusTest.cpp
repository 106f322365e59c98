// Focus rings and the code entry's active box need real keyboard focus, which only a window on
// a display can have: these run under Wine (with a virtual display).
#include "kit/CodeEntry.h"
#include "kit/Palette.h"
#include "kit/TextInput.h"

#include "KitWindow.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS

namespace
{
using namespace orlvane::ui;

using FocusWindow = test::OnKitWindow;

TEST_F (FocusWindow, OnlyAnEditableFocusedFieldShowsTheAccentRing)
{
    auto& editable = add (new TextInput ("E-mail address"), { 10, 10, 300, 48 });
    auto& readOnly = add (new TextInput ({}), { 10, 80, 300, 48 });
    readOnly.setReadOnly (true);

    // the middle of the top edge, on the outline
    const auto outlineColour = [] (juce::Component& c)
    {
        auto image = test::snapshot (c);
        return image.getPixelAt (c.getWidth() / 2, 0).withAlpha ((juce::uint8) 255);
    };

    const auto plain = outlineColour (editable);

    if (! focus (editable))
        GTEST_SKIP() << "no keyboard focus on this display";

    const auto ring = outlineColour (editable);
    EXPECT_LT (distance (ring, Palette::accent), distance (plain, Palette::accent));
    EXPECT_GT (ring.getRed(), ring.getBlue() + 60) << ring.toDisplayString (true);

    ASSERT_TRUE (focus (readOnly));
    EXPECT_EQ (outlineColour (readOnly), plain);
}

TEST_F (FocusWindow, CodeEntryMarksTheBoxForTheNextDigit)
{
    auto& entry = add (new CodeEntry(), { 10, 10, 380, 60 });
    const auto boxWidth = (380.0f - 50.0f) / 6.0f;

    // the top edge of box i, in its middle
    const auto edgeOf = [&] (const juce::Image& image, int box)
    {
        return image.getPixelAt ((int) ((float) box * (boxWidth + 10.0f) + boxWidth / 2.0f), 0).withAlpha ((juce::uint8) 255);
    };

    entry.editor.setText ("27");
    const auto unfocused = test::snapshot (entry);

    // a press anywhere on the control focuses its editor
    test::clickAt (entry, { 370.0f, 30.0f });

    if (! entry.editor.hasKeyboardFocus (false))
        GTEST_SKIP() << "no keyboard focus on this display";

    const auto focused = test::snapshot (entry);

    for (int box = 0; box < 6; ++box)
        EXPECT_GT (distance (edgeOf (unfocused, box), Palette::accent), 150) << box;

    EXPECT_LT (distance (edgeOf (focused, 2), Palette::accent), 60);
    for (auto box : { 0, 1, 3, 4, 5 })
        EXPECT_GT (distance (edgeOf (focused, box), Palette::accent), 150) << box;

    // all six given: the last box stays marked
    entry.editor.setText ("274019");
    EXPECT_LT (distance (edgeOf (test::snapshot (entry), 5), Palette::accent), 60);
}
} // namespace

#endif
