// Focus rings and the code entry's active box need real keyboard focus, which only a window on
// a display can have: these run under Wine (with a virtual display).
#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "kit/Segmented.h"
#include "kit/Switch.h"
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

TEST_F (FocusWindow, AFocusedEmptyFieldKeepsItsPlaceholderUntilTheFirstCharacter)
{
    auto& field = add (new TextInput ("name@example.com"), { 10, 10, 300, 48 });

    // grey text pixels right of the caret, in the text line
    const auto placeholderPixels = [&]
    {
        const auto image = test::snapshot (field);
        int count = 0;

        for (int y = 14; y < 34; ++y)
            for (int x = 22; x < 200; ++x)
                if (distance (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), Palette::textMuted) < 40)
                    ++count;

        return count;
    };

    const auto unfocused = placeholderPixels();
    EXPECT_GT (unfocused, 20);

    if (! focus (field))
        GTEST_SKIP() << "no keyboard focus on this display";

    EXPECT_GT (placeholderPixels(), unfocused / 2) << "the focused field still shows the example";

    field.insertTextAtCaret ("a");
    EXPECT_LT (placeholderPixels(), unfocused / 4) << "a character replaces it";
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

//==============================================================================
TEST_F (FocusWindow, TabAndShiftTabGoThroughTheControlsInReadingOrder)
{
    // rows as the views lay them out: the controls of a row share their top edge
    auto& email = add (new TextInput ("name@example.com"), { 20, 20, 300, 40 });
    auto& refresh = add (new IconButton (Icon::refresh, "Refresh"), { 340, 20, 36, 36 });
    auto& code = add (new CodeEntry(), { 20, 80, 380, 60 });
    auto& language = add (new Segmented(), { 20, 160, 300, 36 });
    auto& startWithSystem = add (new Switch(), { 340, 160, 44, 28 });
    auto& signIn = add (new DorvaButton ("Sign in", DorvaButton::Kind::primary, orlvane::ui::Icon::none), { 20, 220, 120, 36 });
    auto& send = add (new DorvaButton ("Send the code", DorvaButton::Kind::primary, orlvane::ui::Icon::none), { 160, 220, 160, 36 });
    auto& otherAddress = add (new DorvaButton ("Use another e-mail", DorvaButton::Kind::link, orlvane::ui::Icon::none), { 340, 220, 200, 36 });
    auto& hidden = add (new TextInput ("hidden"), { 20, 280, 300, 40 });
    language.options = { "Automatic", "English", "Polski" };
    signIn.setEnabled (false);
    hidden.setVisible (false);

    const std::vector<juce::Component*> stops { &email, &refresh, &code.editor, &language, &startWithSystem, &send, &otherAddress };

    if (! focus (email))
        GTEST_SKIP() << "no keyboard focus on this display";

    const auto walk = [] (const juce::KeyPress& key, size_t count)
    {
        std::vector<juce::Component*> reached;

        for (size_t i = 0; i < count; ++i)
        {
            press (key);
            reached.push_back (juce::Component::getCurrentlyFocusedComponent());
        }

        return reached;
    };

    // forwards round to the first again
    auto expected = std::vector<juce::Component*> (stops.begin() + 1, stops.end());
    expected.push_back (stops.front());
    EXPECT_EQ (walk (juce::KeyPress (juce::KeyPress::tabKey), stops.size()), expected);

    // and backwards round to the last
    expected.assign (stops.rbegin(), stops.rend());
    EXPECT_EQ (walk (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0), stops.size()), expected);
}

TEST_F (FocusWindow, KeysThroughTheWindowWorkTheFocusedControl)
{
    auto& toggle = add (new Switch(), { 20, 20, 44, 28 });
    auto& language = add (new Segmented(), { 20, 80, 300, 36 });
    auto& install = add (new DorvaButton ("Install", DorvaButton::Kind::primary, orlvane::ui::Icon::none), { 20, 140, 160, 36 });
    language.options = { "Automatic", "English", "Polski" };
    int installs = 0;
    install.onClick = [&installs]
    { ++installs; };

    if (! focus (toggle))
        GTEST_SKIP() << "no keyboard focus on this display";

    press (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (toggle.getToggleState());
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (toggle.getToggleState());

    ASSERT_TRUE (focus (language));
    press (juce::KeyPress (juce::KeyPress::rightKey));
    press (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (language.selected, 2);
    press (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_EQ (language.selected, 0);

    ASSERT_TRUE (focus (install));
    press (juce::KeyPress (juce::KeyPress::spaceKey));
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (installs, 2);
}

TEST_F (FocusWindow, TheFocusRingShowsAfterTabButNotAfterAClick)
{
    struct Case
    {
        const char* name;
        std::function<juce::Component*()> make;
        juce::Rectangle<int> bounds;
        juce::Point<int> onRing; // on the ring, where nothing else is accent
        int clicks; // to be focused by the mouse in the state it started in
        juce::Colour ring;
    };

    const Case cases[] = {
        { "DorvaButton", []
          { return new DorvaButton ("Check for updates", DorvaButton::Kind::secondary, Icon::refresh); },
          { 20, 20, 200, 36 },
          { 100, 1 },
          1,
          Palette::accent },
        { "DorvaButton primary", []
          { return new DorvaButton ("Install", DorvaButton::Kind::primary, orlvane::ui::Icon::none); },
          { 20, 20, 160, 36 },
          { 80, 1 },
          1,
          Palette::text },
        { "IconButton", []
          { return new IconButton (Icon::refresh, "Refresh"); },
          { 20, 20, 36, 36 },
          { 18, 1 },
          1,
          Palette::accent },
        { "Switch", []
          { return new Switch(); },
          { 20, 20, 44, 28 },
          { 20, 3 },
          2,
          Palette::accent },
        { "Segmented", []
          {
              auto* s = new Segmented();
              s->options = { "Automatic", "English", "Polski" };
              return s;
          },
          { 20, 20, 300, 36 },
          { 150, 1 },
          1,
          Palette::accent },
    };

    // the control before it, to Tab from
    auto& before = add (new TextInput ({}), { 400, 20, 200, 40 });

    for (const auto& c : cases)
    {
        auto& control = add (c.make(), c.bounds);
        const auto ringPixel = [&]
        { return test::snapshot (control).getPixelAt (c.onRing.x, c.onRing.y).withAlpha ((juce::uint8) 255); };
        const auto unfocused = ringPixel();

        for (int i = 0; i < c.clicks; ++i)
            click (control);

        if (! control.hasKeyboardFocus (false))
            GTEST_SKIP() << "no keyboard focus on this display";

        EXPECT_EQ (ringPixel(), unfocused) << c.name << " after a click";

        ASSERT_TRUE (focus (before));
        EXPECT_EQ (ringPixel(), unfocused) << c.name;
        press (juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_TRUE (control.hasKeyboardFocus (false)) << c.name;

        const auto ring = ringPixel();
        EXPECT_LT (distance (ring, c.ring), distance (unfocused, c.ring) / 2) << c.name << " " << ring.toDisplayString (false) << " was " << unfocused.toDisplayString (false);

        // gone with the focus
        ASSERT_TRUE (focus (before));
        EXPECT_EQ (ringPixel(), unfocused) << c.name;

        delete &control;
    }
}
} // namespace

#endif
