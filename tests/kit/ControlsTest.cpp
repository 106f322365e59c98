#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "kit/Icons.h"
#include "kit/Segmented.h"
#include "kit/Switch.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orlvane::ui;
using orlvane::ui::test::clickAt;
using orlvane::ui::test::dispatchPendingMessages;
using orlvane::ui::test::paintedBounds;
using orlvane::ui::test::snapshot;

//==============================================================================
TEST (DorvaButtonProgress, RepaintsOnlyForChangesAboveAThousandth)
{
    DorvaButton button ("Install", DorvaButton::Kind::primary, Icon::download);
    button.setSize (160, 36);
    int repaints = 0;
    test::countRepaints (button, repaints);

    struct Step
    {
        double value;
        bool repaints;
        double stored;
    };

    const Step steps[] = {
        { 0.5, true, 0.5 },
        { 0.5009, false, 0.5 },
        { 0.4991, false, 0.5 },
        { 0.502, true, 0.502 },
        { 0.502, false, 0.502 },
        { -1.0, true, -1.0 },
        { -0.9995, false, -1.0 },
        { 1.5, true, 1.5 },
    };

    for (const auto& step : steps)
    {
        const auto before = repaints;
        button.setProgress (step.value);
        EXPECT_EQ (repaints > before, step.repaints) << step.value;
        EXPECT_DOUBLE_EQ (button.getProgress(), step.stored) << step.value;
    }
}

TEST (DorvaButtonProgress, FillIsClampedAndHiddenWhenNegative)
{
    DorvaButton button ("Downloading", DorvaButton::Kind::secondary, orlvane::ui::Icon::none);
    button.setSize (200, 36);

    const auto withProgress = [&button] (double value)
    {
        button.setProgress (value);
        return snapshot (button);
    };

    const auto none = withProgress (-1.0);
    const auto full = withProgress (1.0);
    const auto over = withProgress (1.5);
    const auto half = withProgress (0.5);

    // just inside the right end of the pill, level with the centre
    const auto probe = juce::Point<int> (185, 18);
    EXPECT_NE (none.getPixelAt (probe.x, probe.y), full.getPixelAt (probe.x, probe.y));
    EXPECT_EQ (over.getPixelAt (probe.x, probe.y), full.getPixelAt (probe.x, probe.y));
    EXPECT_EQ (half.getPixelAt (probe.x, probe.y), none.getPixelAt (probe.x, probe.y));
    EXPECT_EQ (half.getPixelAt (15, 18), full.getPixelAt (15, 18));
    // nothing outside the pill
    EXPECT_EQ (full.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (DorvaButtonContent, IconAloneAndTextAloneAreCentred)
{
    struct Case
    {
        const char* text;
        Icon icon;
    };

    for (const auto& c : { Case { "", Icon::download }, Case { "Product page", Icon::none }, Case { "Product page", Icon::openInBrowser } })
    {
        // a link has no body, so only the content is painted
        DorvaButton button (c.text, DorvaButton::Kind::link, c.icon);
        button.setSize (220, 40);
        const auto painted = paintedBounds (snapshot (button));

        ASSERT_FALSE (painted.isEmpty()) << c.text;
        EXPECT_NEAR (painted.getCentreX(), 110, 2) << c.text << " " << painted.toString();
        EXPECT_NEAR (painted.getCentreY(), 20, 3) << c.text << " " << painted.toString();
    }
}

TEST (DorvaButtonContent, IdealWidthMakesRoomForIconAndBusyArc)
{
    DorvaButton plain ("Check for updates", DorvaButton::Kind::secondary, orlvane::ui::Icon::none);
    DorvaButton withIcon ("Check for updates", DorvaButton::Kind::secondary, Icon::refresh);
    DorvaButton busy ("Check for updates", DorvaButton::Kind::secondary, orlvane::ui::Icon::none);
    busy.setBusy (true);
    DorvaButton compact ("Check for updates", DorvaButton::Kind::secondary, orlvane::ui::Icon::none);
    compact.compact = true;

    EXPECT_EQ (withIcon.getIdealWidth(), plain.getIdealWidth() + 24);
    EXPECT_EQ (busy.getIdealWidth(), plain.getIdealWidth() + 24);
    EXPECT_LT (compact.getIdealWidth(), plain.getIdealWidth() - 12);
}

//==============================================================================
class CodeEntryTest : public ::testing::Test
{
protected:
    CodeEntryTest()
    {
        entry.setSize (380, 60);
        entry.onChange = [this]
        { ++changes; };
        entry.onComplete = [this]
        { ++completions; };
    }

    void type (const juce::String& keys)
    {
        for (auto c : keys)
            entry.editor.keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));

        dispatchPendingMessages();
    }

    void paste (const juce::String& text)
    {
        entry.editor.insertTextAtCaret (text);
        dispatchPendingMessages();
    }

    void pressReturn()
    {
        entry.editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        dispatchPendingMessages();
    }

    juce::String code() const { return entry.editor.getText(); }

    CodeEntry entry;
    int changes = 0, completions = 0;
};

TEST_F (CodeEntryTest, TypingKeepsDigitsOnlyAndAtMostSix)
{
    type ("1a2 b3");
    EXPECT_EQ (code(), "123");
    EXPECT_EQ (completions, 0);

    type ("4567");
    EXPECT_EQ (code(), "123456");
    EXPECT_EQ (completions, 1);

    // a seventh digit or a letter changes nothing and completes nothing again
    const auto changesBefore = changes;
    type ("7x");
    EXPECT_EQ (code(), "123456");
    EXPECT_EQ (completions, 1);
    EXPECT_EQ (changes, changesBefore);
}

TEST_F (CodeEntryTest, PastedTextGivesItsDigitsAndCompletesOnce)
{
    for (const auto* pasted : { "12-34-56", "123 456", "Code: 123456", "123456789", " 1 2 3 4 5 6 " })
    {
        entry.editor.clear();
        completions = 0;
        paste (pasted);
        EXPECT_EQ (code(), "123456") << pasted;
        EXPECT_EQ (completions, 1) << pasted;
    }
}

TEST_F (CodeEntryTest, ASilentlyClearedEntryCompletesTheSameCodeAgain)
{
    paste ("654321");
    ASSERT_EQ (completions, 1);

    // the owner clears the code after a refused sign-in; the user pastes it once more
    entry.editor.clear();
    paste ("654321");
    EXPECT_EQ (completions, 2);
}

TEST_F (CodeEntryTest, ReturnCompletesOnlyASixDigitCode)
{
    type ("12345");
    pressReturn();
    EXPECT_EQ (completions, 0);

    type ("6");
    EXPECT_EQ (completions, 1);
    pressReturn();
    EXPECT_EQ (completions, 2);
}

TEST_F (CodeEntryTest, TypingOverASelectionReplacesIt)
{
    paste ("123456");
    entry.editor.selectAll();
    type ("9");
    EXPECT_EQ (code(), "9");
    EXPECT_EQ (completions, 1);
}

TEST_F (CodeEntryTest, EditorCoversTheControlAndShowsNothingOfItsOwn)
{
    EXPECT_EQ (entry.editor.getBounds(), entry.getLocalBounds());

    for (auto id : { juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId, juce::TextEditor::highlightColourId })
        EXPECT_TRUE (entry.editor.findColour (id).isTransparent()) << id;

    EXPECT_TRUE (entry.editor.findColour (juce::CaretComponent::caretColourId).isTransparent());
}

#if JUCE_WINDOWS
TEST_F (CodeEntryTest, PastingFromTheClipboardWorks)
{
    juce::SystemClipboard::copyTextToClipboard ("Your code: 246 810");
    entry.editor.paste();
    dispatchPendingMessages();
    EXPECT_EQ (code(), "246810");
    EXPECT_EQ (completions, 1);
}
#endif

//==============================================================================
class SegmentedTest : public ::testing::Test
{
protected:
    SegmentedTest()
    {
        control.setSize (300, 36);
        control.options = { "Automatic", "English", "Polski" };
        control.onChange = [this] (int index)
        { chosen.add (index); };
    }

    Segmented control;
    juce::Array<int> chosen;
};

TEST_F (SegmentedTest, ReleaseChoosesTheSegmentUnderThePointer)
{
    struct Case
    {
        float x;
        int index;
    };

    for (const auto& c : { Case { 300.0f, 2 }, Case { 299.9f, 2 }, Case { 0.0f, 0 }, Case { 100.0f, 1 }, Case { 199.9f, 1 } })
    {
        control.selected = c.index == 0 ? 1 : 0;
        chosen.clear();
        clickAt (control, { c.x, 18.0f });
        EXPECT_EQ (control.selected, c.index) << c.x;
        EXPECT_EQ (chosen, juce::Array<int> { c.index }) << c.x;
    }
}

TEST_F (SegmentedTest, IgnoresTheSelectedOptionOutsideReleasesDisabledAndEmpty)
{
    control.selected = 1;
    clickAt (control, { 150.0f, 18.0f });
    clickAt (control, { 320.0f, 18.0f });
    clickAt (control, { 50.0f, 40.0f });

    control.setEnabled (false);
    clickAt (control, { 10.0f, 18.0f });

    control.setEnabled (true);
    control.options.clear();
    clickAt (control, { 10.0f, 18.0f });

    EXPECT_EQ (control.selected, 1);
    EXPECT_TRUE (chosen.isEmpty());

    // only the track is drawn without options
    EXPECT_FALSE (paintedBounds (snapshot (control)).isEmpty());
}

//==============================================================================
TEST (SwitchClicks, ToggleWhenEnabledAndAreIgnoredWhenDisabled)
{
    Switch toggle;
    toggle.setSize (44, 28);
    toggle.setVisible (true); // buttons take no clicks while hidden
    int clicks = 0;
    toggle.onClick = [&clicks]
    { ++clicks; };

    clickAt (toggle, { 20.0f, 14.0f });
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks, 1);

    toggle.setEnabled (false);
    clickAt (toggle, { 20.0f, 14.0f });
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST (SwitchLook, DisabledIsDrawnAtAThirdOfItsOpacity)
{
    Switch toggle;
    toggle.setSize (44, 28);
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto enabled = snapshot (toggle);
    toggle.setEnabled (false);
    const auto disabled = snapshot (toggle);

    // the middle of the knob (at x 20..38 when on) and of the track's off end
    for (auto p : { juce::Point<int> (29, 14), juce::Point<int> (8, 14) })
    {
        EXPECT_EQ (enabled.getPixelAt (p.x, p.y).getAlpha(), 255) << p.toString();
        EXPECT_NEAR ((int) disabled.getPixelAt (p.x, p.y).getAlpha(), 89, 3) << p.toString();
    }
}
} // namespace
