// Focus rings and the code entry's active box need real keyboard focus, which only a window on
// a display can have: these run under Wine (with a virtual display).
#include "kit/CodeEntry.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/TextInput.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS

namespace
{
using namespace orlvane::ui;

// One window for the whole suite: under Wine a second window created and destroyed in the same
// process crashed in JUCE's display-refresh tracking, which fails to reach DXGI on a virtual display.
class FocusWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        lookAndFeel = std::make_unique<LookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
        window = std::make_unique<juce::Component>();
        window->setWantsKeyboardFocus (true);
        window->setSize (500, 200);
        window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window->setVisible (true);
        window->toFront (true);
        test::dispatchPendingMessages();
    }

    static void TearDownTestSuite()
    {
        window->removeFromDesktop();
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
    }

    ~FocusWindow() override
    {
        window->grabKeyboardFocus();
        window->deleteAllChildren();
    }

    template <typename T>
    T& add (T* c, juce::Rectangle<int> bounds)
    {
        window->addAndMakeVisible (c);
        c->setBounds (bounds);
        return *c;
    }

    bool focus (juce::Component& c)
    {
        c.grabKeyboardFocus();
        return c.hasKeyboardFocus (false);
    }

    static int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    static inline std::unique_ptr<LookAndFeel> lookAndFeel;
    static inline std::unique_ptr<juce::Component> window;
};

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
} // namespace

#endif
