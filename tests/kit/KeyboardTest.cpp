// The keyboard on the kit's controls, called as the focused component's key callbacks; the same
// through a real window's peer is in FocusTest.cpp.
#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/Segmented.h"
#include "kit/Switch.h"
#include "kit/TextInput.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orlvane::ui;
using orlvane::ui::test::dispatchPendingMessages;

const juce::KeyPress space (juce::KeyPress::spaceKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);

//==============================================================================
// Each of the kit's buttons, with the count of its clicks.
struct ButtonUnderTest
{
    const char* name;
    std::function<std::unique_ptr<juce::Button>()> make;
};

void PrintTo (const ButtonUnderTest& b, std::ostream* out)
{
    *out << b.name;
}

const ButtonUnderTest buttons[] = {
    { "DorvaButton", []
      { return std::make_unique<DorvaButton> ("Install", DorvaButton::Kind::primary, Icon::download); } },
    { "DorvaButton link", []
      { return std::make_unique<DorvaButton> ("Use another e-mail", DorvaButton::Kind::link, orlvane::ui::Icon::none); } },
    { "IconButton", []
      { return std::make_unique<IconButton> (Icon::refresh, "Refresh"); } },
    { "Switch", []
      { return std::make_unique<Switch>(); } },
};

class ButtonKeysTest : public ::testing::TestWithParam<ButtonUnderTest>
{
protected:
    ButtonKeysTest()
        : button (GetParam().make())
    {
        button->setSize (120, 36);
        button->setVisible (true);
        button->onClick = [this]
        { ++clicks; };
    }

    // the callbacks are public on Component
    juce::Component& focused() { return *button; }
    bool pressed (const juce::KeyPress& key) { return focused().keyPressed (key); }

    // the key-up that follows a key press: no key is down any more
    void keysReleased()
    {
        focused().keyStateChanged (false);
        dispatchPendingMessages();
    }

    std::unique_ptr<juce::Button> button;
    int clicks = 0;
};

TEST_P (ButtonKeysTest, ReturnClicksAtOnce)
{
    EXPECT_TRUE (pressed (returnKey));
    dispatchPendingMessages();
    EXPECT_EQ (clicks, 1);
}

TEST_P (ButtonKeysTest, SpaceClicksOnceWhenLetGoHoweverLongItRepeats)
{
    for (int repeat = 0; repeat < 4; ++repeat)
        EXPECT_TRUE (pressed (space)) << repeat;

    dispatchPendingMessages();
    EXPECT_EQ (clicks, 0);
    EXPECT_TRUE (button->isDown());

    keysReleased();
    EXPECT_EQ (clicks, 1);

    // a later key-up of some other key clicks nothing more
    keysReleased();
    EXPECT_EQ (clicks, 1);
}

TEST_P (ButtonKeysTest, FocusLeavingWhileSpaceIsHeldCancelsTheClick)
{
    ASSERT_TRUE (pressed (space));
    focused().focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (button->isDown());

    keysReleased();
    EXPECT_EQ (clicks, 0);
}

TEST_P (ButtonKeysTest, DisabledOrWithModifiersTheKeysAreNotUsed)
{
    EXPECT_FALSE (pressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (pressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (pressed (juce::KeyPress ('a', {}, 'a')));

    button->setEnabled (false);
    EXPECT_FALSE (pressed (returnKey));
    EXPECT_FALSE (pressed (space));
    keysReleased();
    EXPECT_EQ (clicks, 0);
}

INSTANTIATE_TEST_SUITE_P (KitButtons, ButtonKeysTest, ::testing::ValuesIn (buttons), [] (const auto& param)
                          { return juce::String (param.param.name).removeCharacters (" ").toStdString(); });

TEST (SwitchKeys, SpaceAndReturnFlipTheSwitch)
{
    Switch toggle;
    toggle.setVisible (true);
    juce::Component& focused = toggle;

    focused.keyPressed (space);
    focused.keyStateChanged (false);
    dispatchPendingMessages();
    EXPECT_TRUE (toggle.getToggleState());

    focused.keyPressed (returnKey);
    dispatchPendingMessages();
    EXPECT_FALSE (toggle.getToggleState());
}

//==============================================================================
TEST (SegmentedKeys, ArrowsMoveTheChoiceAndStopAtTheEnds)
{
    struct Case
    {
        int from;
        int key;
        int to;
    };

    const Case cases[] = {
        { 1, juce::KeyPress::rightKey, 2 },
        { 1, juce::KeyPress::downKey, 2 },
        { 1, juce::KeyPress::leftKey, 0 },
        { 1, juce::KeyPress::upKey, 0 },
        { 2, juce::KeyPress::rightKey, 2 },
        { 0, juce::KeyPress::leftKey, 0 },
        { 2, juce::KeyPress::homeKey, 0 },
        { 0, juce::KeyPress::endKey, 2 },
    };

    for (const auto& c : cases)
    {
        Segmented control;
        control.options = { "Automatic", "English", "Polski" };
        control.selected = c.from;
        juce::Array<int> chosen;
        control.onChange = [&chosen] (int index)
        { chosen.add (index); };

        // used even at an end, so that it does not scroll what holds the control
        EXPECT_TRUE (control.keyPressed (juce::KeyPress (c.key))) << c.from << " " << c.key;
        EXPECT_EQ (control.selected, c.to) << c.from << " " << c.key;
        EXPECT_EQ (chosen, c.to == c.from ? juce::Array<int>() : juce::Array<int> { c.to }) << c.from << " " << c.key;
    }
}

TEST (SegmentedKeys, OtherKeysDisabledAndEmptyAreNotUsed)
{
    Segmented control;
    control.options = { "Automatic", "English", "Polski" };
    control.selected = 1;
    int changes = 0;
    control.onChange = [&changes] (int)
    { ++changes; };

    EXPECT_FALSE (control.keyPressed (space));
    EXPECT_FALSE (control.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_FALSE (control.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));

    control.setEnabled (false);
    EXPECT_FALSE (control.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));

    control.setEnabled (true);
    control.options.clear();
    EXPECT_FALSE (control.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));

    EXPECT_EQ (control.selected, 1);
    EXPECT_EQ (changes, 0);
}

//==============================================================================
/** A form of the kit's controls laid out in rows, as the views lay theirs out: the controls of
    one row share their top edge. */
struct Form : public juce::Component
{
    Form()
    {
        for (auto* c : std::initializer_list<juce::Component*> { &email, &refresh, &code, &language, &startWithSystem, &signIn, &send, &otherAddress, &hidden })
            addAndMakeVisible (c);

        email.setBounds (20, 20, 300, 40);
        refresh.setBounds (340, 20, 36, 36);
        code.setBounds (20, 80, 380, 60);
        language.options = { "Automatic", "English", "Polski" };
        language.setBounds (20, 160, 300, 36);
        startWithSystem.setBounds (340, 160, 44, 28);
        signIn.setBounds (20, 220, 120, 36);
        signIn.setEnabled (false);
        send.setBounds (160, 220, 160, 36);
        otherAddress.setBounds (340, 220, 200, 36);
        hidden.setBounds (20, 280, 300, 40);
        hidden.setVisible (false);
        setSize (600, 340);
    }

    /** The Tab stops of the enabled, visible controls, in reading order. */
    std::vector<juce::Component*> readingOrder() { return { &email, &refresh, &code.editor, &language, &startWithSystem, &send, &otherAddress }; }

    TextInput email { "name@example.com" };
    IconButton refresh { Icon::refresh, "Refresh" };
    CodeEntry code;
    Segmented language;
    Switch startWithSystem;
    DorvaButton signIn { "Sign in", DorvaButton::Kind::primary, orlvane::ui::Icon::none };
    DorvaButton send { "Send the code", DorvaButton::Kind::primary, orlvane::ui::Icon::none };
    DorvaButton otherAddress { "Use another e-mail", DorvaButton::Kind::link, orlvane::ui::Icon::none };
    TextInput hidden { "hidden" };
};

TEST (TabOrder, EveryEnabledVisibleControlIsOneStopInReadingOrder)
{
    Form form;
    juce::KeyboardFocusTraverser traverser;

    const auto stops = traverser.getAllComponents (&form);
    EXPECT_EQ (stops, form.readingOrder());

    // Tab from each stop reaches the next one
    const auto order = form.readingOrder();
    for (size_t i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ (traverser.getNextComponent (order[i]), order[i + 1]) << i;
}
} // namespace
