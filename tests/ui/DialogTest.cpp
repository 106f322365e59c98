// The in-window question in a real window, driven by real clicks and keys: what each way out
// runs, where the box and its buttons go, and the gallery.

#include "ViewHarness.h"

#include "kit/Drawing.h"
#include "kit/Palette.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using orlvane::ui::DorvaButton;

    /** A page below the dialog that counts the clicks reaching it, and the keys nothing took. */
    class DialogTest : public ::testing::Test
    {
    protected:
        struct Page : public juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.fillAll (orlvane::ui::Palette::window);
                orlvane::ui::drawPanel (g, getLocalBounds().toFloat().reduced (40.0f).withHeight (160.0f), 14.0f, true);
            }
            void mouseUp (const juce::MouseEvent&) override { ++clicks; }
            int clicks = 0;
        };

        struct Screen : public juce::Component
        {
            Screen()
            {
                addAndMakeVisible (page);
                addChildComponent (dialog);
            }
            void resized() override
            {
                page.setBounds (getLocalBounds());
                dialog.setBounds (getLocalBounds());
            }
            bool keyPressed (const juce::KeyPress&) override
            {
                ++keysReachingTheScreen;
                return true;
            }
            Page page;
            Dialog dialog;
            int keysReachingTheScreen = 0;
        };

        void SetUp() override { HarnessWindow::get().show (screen, 1100, 720); }
        void TearDown() override { HarnessWindow::get().clear(); }

        /** Opens a question with options that count how often they run. */
        void openCounting (std::initializer_list<const char*> labels)
        {
            std::vector<DialogOption> options;

            for (const auto* label : labels)
                options.push_back ({ label, DorvaButton::Kind::secondary, [this]
                                     { ++runs; } });

            screen.dialog.open ("Sign out of Orlvane Audio Manager?", "You can sign in again at any time with a new code. Installed products keep working.", std::move (options));
        }

        Dialog& dialog() { return screen.dialog; }

        Screen screen;
        int runs = 0;
    };
} // namespace

TEST_F (DialogTest, AnOptionRunsAfterTheDialogClosedAndItsButtonsAreGone)
{
    struct Seen
    {
        bool ran = false, dialogVisible = true, buttonAlive = true;
        int optionButtons = -1;
    } seen;

    juce::Component::SafePointer<juce::Component> clicked;
    int secondRuns = 0;

    std::vector<DialogOption> options;
    options.push_back ({ "Details", DorvaButton::Kind::secondary, [] {} });
    options.push_back ({ "Sign out", DorvaButton::Kind::primary, [&]
                         {
                             seen.ran = true;
                             seen.dialogVisible = dialog().isVisible();
                             seen.optionButtons = dialog().getOptionButtons().size();
                             seen.buttonAlive = clicked != nullptr;

                             // an action may ask the next question at once
                             std::vector<DialogOption> next;
                             next.push_back ({ "Uninstall", DorvaButton::Kind::destructive, [&]
                                               { ++secondRuns; } });
                             dialog().open ("Uninstall Aurora Reverb?", "Its presets stay.", std::move (next)); } });
    dialog().open ("Sign out of Orlvane Audio Manager?", "You can sign in again at any time with a new code.", std::move (options));

    ASSERT_TRUE (dialog().isVisible());
    EXPECT_TRUE (dialog().hasKeyboardFocus (false));
    ASSERT_EQ (dialog().getOptionButtons().size(), 2);
    clicked = dialog().getOptionButtons()[1];

    HarnessWindow::get().click (*dialog().getOptionButtons()[1]);

    ASSERT_TRUE (seen.ran);
    EXPECT_FALSE (seen.dialogVisible) << "closed before the action";
    EXPECT_EQ (seen.optionButtons, 0);
    EXPECT_FALSE (seen.buttonAlive) << "the clicked button was deleted before the action";
    EXPECT_EQ (screen.page.clicks, 0);

    // the question the action asked
    ASSERT_TRUE (dialog().isVisible());
    ASSERT_EQ (dialog().getOptionButtons().size(), 1);
    EXPECT_EQ (dialog().getOptionButtons()[0]->getButtonText(), "Uninstall");
    EXPECT_TRUE (dialog().hasKeyboardFocus (false));

    HarnessWindow::get().click (*dialog().getOptionButtons()[0]);
    EXPECT_EQ (secondRuns, 1);
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (dialog().getOptionButtons().size(), 0);
}

TEST_F (DialogTest, CancelEscapeAndAClickOutsideTheBoxCloseItAndRunNothing)
{
    struct Way
    {
        const char* name;
        std::function<void (Dialog&)> dismiss;
    };

    const Way ways[] = {
        { "Cancel", [] (Dialog& d)
          { HarnessWindow::get().click (d.getCancelButton()); } },
        { "Escape", [] (Dialog&)
          { HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "click left of the box", [] (Dialog& d)
          { HarnessWindow::get().clickAt ({ d.getBoxBounds().getX() - 20.0f, d.getBoxBounds().getCentreY() }); } },
        { "click below the box", [] (Dialog& d)
          { HarnessWindow::get().clickAt ({ d.getBoxBounds().getCentreX(), d.getBoxBounds().getBottom() + 5.0f }); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        openCounting ({ "Sign out", "Remove" });
        ASSERT_TRUE (dialog().isVisible());

        way.dismiss (dialog());

        EXPECT_FALSE (dialog().isVisible());
        EXPECT_EQ (dialog().getOptionButtons().size(), 0);
        EXPECT_EQ (runs, 0);
        EXPECT_EQ (screen.page.clicks, 0) << "the dialog covers the page";
        EXPECT_EQ (screen.keysReachingTheScreen, 0) << "Escape is consumed";
    }
}

TEST_F (DialogTest, ClicksInsideTheBoxAndOtherKeysLeaveItOpen)
{
    openCounting ({ "Sign out" });
    const auto box = dialog().getBoxBounds();
    const auto& cancel = dialog().getCancelButton();
    const auto& option = *dialog().getOptionButtons()[0];

    // the title, the text, an empty corner, and the gap between Cancel and the option
    for (const auto point : { box.getTopLeft().translated (40.0f, 45.0f),
                              box.getTopLeft().translated (60.0f, 90.0f),
                              box.getBottomLeft().translated (8.0f, -8.0f),
                              juce::Point<float> ((float) (cancel.getRight() + option.getX()) / 2.0f, (float) cancel.getBounds().getCentreY()) })
    {
        SCOPED_TRACE (point.toString());
        HarnessWindow::get().clickAt (point);
        EXPECT_TRUE (dialog().isVisible());
        EXPECT_EQ (runs, 0);
    }

    EXPECT_EQ (screen.page.clicks, 0);

    dialog().grabKeyboardFocus();
    HarnessWindow::get().press (juce::KeyPress ('a', juce::ModifierKeys(), 'a'));
    HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (screen.keysReachingTheScreen, 2) << "keys other than Escape go on to the page";
    EXPECT_EQ (runs, 0);
}

TEST_F (DialogTest, TheBoxAndItsButtonsFollowTheWindowAndTheLabels)
{
    struct Span
    {
        int x, width;
    };

    struct Case
    {
        const char* name;
        int windowWidth;
        std::vector<juce::String> labels;
        float boxWidth;
        std::vector<Span> options; // in option order
        int cancelRight; // the cancel button is always exactly its ideal width, unless no room is left
        bool cancelHasRoom = true;
    };

    // window 1100: box 520 wide from 290, the row from 322 to 778
    const juce::String tooLong = "Remove every product, every preset and every library of Orlvane Audio from this computer";
    const Case cases[] = {
        { "no options: only Cancel, at the right", 1100, {}, 520.0f, {}, 778 },
        { "short labels get 110", 1100, { "OK", "No" }, 520.0f, { { 548, 110 }, { 668, 110 } }, 538 },
        { "a window of 580 still has the widest box", 580, { "OK" }, 520.0f, { { 408, 110 } }, 398 },
        { "a window narrower than 580: W - 60", 579, { "OK" }, 519.0f, { { 407, 110 } }, 397 },
        { "a much narrower window", 400, { "OK" }, 340.0f, { { 228, 110 } }, 218 },
        { "a label wider than the row takes all of it", 1100, { tooLong }, 520.0f, { { 322, 456 } }, 322, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HarnessWindow::get().resize (c.windowWidth, 720);

        std::vector<DialogOption> options;

        for (const auto& label : c.labels)
            options.push_back ({ label, DorvaButton::Kind::secondary, [] {} });

        dialog().open ("A question", "A text long enough to wrap onto a second line inside the box of the dialog, whatever its width.", std::move (options));

        const auto box = dialog().getBoxBounds();
        EXPECT_FLOAT_EQ (box.getWidth(), c.boxWidth);
        EXPECT_FLOAT_EQ (box.getCentreX(), (float) c.windowWidth / 2.0f);
        EXPECT_FLOAT_EQ (box.getCentreY(), 360.0f);

        ASSERT_EQ (dialog().getNumChildComponents(), (int) c.options.size() + 1) << "the options and Cancel, nothing else";
        ASSERT_EQ (dialog().getOptionButtons().size(), (int) c.options.size());
        const auto rowY = juce::roundToInt (box.getBottom() - 70.0f);

        for (size_t i = 0; i < c.options.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto* button = dialog().getOptionButtons()[(int) i];
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (c.options[i].x, rowY, c.options[i].width, 44));
            EXPECT_TRUE (button->isVisible());
        }

        auto& cancel = dialog().getCancelButton();
        EXPECT_EQ (cancel.getRight(), c.cancelRight);
        EXPECT_EQ (cancel.getY(), rowY);
        EXPECT_EQ (cancel.getHeight(), 44);
        EXPECT_EQ (cancel.getWidth(), c.cancelHasRoom ? cancel.getIdealWidth() : 0);
        EXPECT_EQ (cancel.getButtonText(), "Cancel");

        dialog().close();
    }
}

TEST_F (DialogTest, Gallery)
{
    inEachLanguage ([&] (const juce::String&)
                    {
                        std::vector<DialogOption> one;
                        one.push_back ({ tr ("Sign out"), DorvaButton::Kind::secondary, [] {} });
                        dialog().open (tr ("Sign out of Orlvane Audio Manager?"), tr ("You can sign in again at any time with a new code. Installed products keep working."), std::move (one));
                        EXPECT_TRUE (saveToGallery (screen, "dialog", "one-option"));

                        std::vector<DialogOption> two;
                        two.push_back ({ tr ("Details"), DorvaButton::Kind::secondary, [] {} });
                        two.push_back ({ tr ("Install"), DorvaButton::Kind::primary, [] {} });
                        dialog().open (trFormat ("New version {0}", { "1.0.0.5" }), tr ("Install it now or later."), std::move (two));
                        EXPECT_TRUE (saveToGallery (screen, "dialog", "two-options"));
                        dialog().close(); });
}

TEST_F (DialogTest, TabGoesRoundCancelAndTheOptionsLeftToRight)
{
    openCounting ({ "Details", "Install" });
    auto& harness = HarnessWindow::get();
    juce::StringArray visited;

    for (int i = 0; i < 4; ++i)
    {
        harness.press (juce::KeyPress (juce::KeyPress::tabKey));
        auto* focused = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());
        visited.add (focused != nullptr ? focused->getButtonText() : juce::String ("(none)"));
    }

    EXPECT_EQ (visited.joinIntoString (" "), "Cancel Details Install Cancel");

    // Return on the focused option runs it, as a click would
    harness.press (juce::KeyPress (juce::KeyPress::tabKey));
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (dialog().isVisible());
}

} // namespace dorva::ui
