// What screen readers see of the kit's controls, through the handlers JUCE gives them. JUCE makes
// a component's handler only once it is in a window, so these run under Wine, on one real window.
#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/Segmented.h"
#include "kit/Switch.h"
#include "kit/TextInput.h"

#include "KitWindow.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
    #include "HeapBlocks.h"

namespace
{
using namespace orlvane::ui;
using juce::AccessibilityActionType;
using juce::AccessibilityRole;
using orlvane::ui::test::dispatchPendingMessages;

class Accessibility : public test::OnKitWindow
{
protected:
    juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        EXPECT_NE (handler, nullptr);
        return *handler;
    }

    static juce::String valueOf (juce::AccessibilityHandler& handler)
    {
        auto* value = handler.getValueInterface();
        return value == nullptr ? "(no value)" : value->getCurrentValueAsString();
    }

    static juce::String actionsOf (const juce::AccessibilityHandler& handler)
    {
        juce::StringArray names;
        const std::pair<AccessibilityActionType, const char*> all[] = {
            { AccessibilityActionType::press, "press" },
            { AccessibilityActionType::toggle, "toggle" },
            { AccessibilityActionType::focus, "focus" },
            { AccessibilityActionType::showMenu, "showMenu" },
        };

        for (const auto& [type, name] : all)
            if (handler.getActions().contains (type))
                names.add (name);

        return names.joinIntoString (" ");
    }
};

//==============================================================================
struct Expected
{
    const char* name;
    std::function<juce::Component*()> make;
    AccessibilityRole role;
    const char* title;
    const char* help;
    const char* actions;
    const char* value;
};

// NB: juce::String from UTF-8 for the Polish texts
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

const Expected controls[] = {
    { "a button is named by its text", []
      { return new DorvaButton ("Install", DorvaButton::Kind::primary, Icon::download); },
      AccessibilityRole::button,
      "Install",
      "",
      "press",
      "" },
    { "the link kind is a link", []
      { return new DorvaButton ("Product page", DorvaButton::Kind::link, Icon::openInBrowser); },
      AccessibilityRole::hyperlink,
      "Product page",
      "",
      "press",
      "" },
    { "a title set by the owner comes first, the tooltip is help", []
      {
          auto* b = new DorvaButton ("Install", DorvaButton::Kind::primary, orlvane::ui::Icon::none);
          b->setTitle ("Install Reverb");
          b->setTooltip ("Downloads and installs it");
          return b;
      },
      AccessibilityRole::button,
      "Install Reverb",
      "Downloads and installs it",
      "press",
      "" },
    { "an icon-only button is named by its tooltip", []
      {
          auto* b = new DorvaButton ({}, DorvaButton::Kind::quiet, Icon::refresh);
          b->setTooltip ("Refresh");
          return b;
      },
      AccessibilityRole::button,
      "Refresh",
      "",
      "press",
      "" },
    { "a progress fill is the value, in whole percent", []
      {
          auto* b = new DorvaButton ("Cancel", DorvaButton::Kind::secondary, orlvane::ui::Icon::none);
          b->setProgress (0.456);
          return b;
      },
      AccessibilityRole::button,
      "Cancel",
      "",
      "press",
      "46%" },
    { "an icon button is named by its tooltip", []
      { return new IconButton (Icon::refresh, "Refresh"); },
      AccessibilityRole::button,
      "Refresh",
      "",
      "press",
      "(no value)" },
    { "an icon button follows a tooltip set again in another language", []
      {
          auto* b = new IconButton (Icon::refresh, "Refresh");
          b->setTooltip (utf8 ("Od\xc5\x9bwie\xc5\xbc"));
          return b;
      },
      AccessibilityRole::button,
      "Od\xc5\x9bwie\xc5\xbc",
      "",
      "press",
      "(no value)" },
    { "a switch is a toggle named by its tooltip, without an English value", []
      {
          auto* s = new Switch();
          s->setTooltip ("Start with the system");
          return s;
      },
      AccessibilityRole::toggleButton,
      "Start with the system",
      "",
      "press toggle",
      "(no value)" },
    { "a switch named by its owner", []
      {
          auto* s = new Switch();
          s->setTitle ("Keep downloaded installers");
          return s;
      },
      AccessibilityRole::toggleButton,
      "Keep downloaded installers",
      "",
      "press toggle",
      "(no value)" },
    { "a segmented choice has the selected option as its value", []
      {
          auto* s = new Segmented();
          s->options = { "Automatic", "English", "Polski" };
          s->selected = 1;
          s->setTooltip ("Language");
          return s;
      },
      AccessibilityRole::comboBox,
      "Language",
      "",
      "",
      "English" },
    { "a code entry is one edit field with the code as its value", []
      {
          auto* e = new CodeEntry();
          e->setTitle ("Enter the code");
          e->editor.setText ("274");
          return e;
      },
      AccessibilityRole::editableText,
      "Enter the code",
      "",
      "focus",
      "274" },
    { "a code entry named through its editor", []
      {
          auto* e = new CodeEntry();
          e->editor.setTitle ("Enter the code");
          return e;
      },
      AccessibilityRole::editableText,
      "Enter the code",
      "",
      "focus",
      "" },
    { "a text input without a title is named by its placeholder", []
      {
          auto* t = new TextInput ("name@example.com");
          t->setTooltip ("Your account's e-mail address");
          return t;
      },
      AccessibilityRole::editableText,
      "name@example.com",
      "Your account's e-mail address",
      "",
      "(no value)" },
    { "a text input's own title comes first", []
      {
          auto* t = new TextInput ("name@example.com");
          t->setTitle ("E-mail address");
          return t;
      },
      AccessibilityRole::editableText,
      "E-mail address",
      "",
      "",
      "(no value)" },
    { "a read-only text input is static text", []
      {
          auto* t = new TextInput ({});
          t->setReadOnly (true);
          t->setTitle ("Version");
          return t;
      },
      AccessibilityRole::staticText,
      "Version",
      "",
      "",
      "(no value)" },
};

TEST_F (Accessibility, EachControlHasItsRoleTitleActionsAndValue)
{
    for (const auto& c : controls)
    {
        auto& control = add (c.make(), { 20, 20, 300, 40 });
        auto& handler = handlerOf (control);

        EXPECT_EQ (handler.getRole(), c.role) << c.name;
        EXPECT_EQ (handler.getTitle(), utf8 (c.title)) << c.name;
        EXPECT_EQ (handler.getHelp(), juce::String (c.help)) << c.name;
        EXPECT_EQ (actionsOf (handler), juce::String (c.actions)) << c.name;
        EXPECT_EQ (valueOf (handler), juce::String (c.value)) << c.name;
        EXPECT_FALSE (handler.isIgnored()) << c.name;
        EXPECT_TRUE (handler.getCurrentState().isFocusable()) << c.name;

        window.deleteAllChildren();
    }
}

//==============================================================================
// JUCE 7.0.5 on Windows makes the new value of every valueChanged (and the new title of every
// titleChanged) notification a BSTR that it never frees, whether or not any client listens: a
// download's progress, one notification a percent, left a hundred of them behind each time.
TEST_F (Accessibility, AProgressGoingFromNoneToFullLeavesNothingBehind)
{
    auto& button = add (new DorvaButton ("Cancel", DorvaButton::Kind::secondary, orlvane::ui::Icon::none), { 20, 20, 200, 40 });
    auto& handler = handlerOf (button);
    const auto run = [&button]
    {
        for (int percent = 0; percent <= 100; ++percent)
            button.setProgress (percent / 100.0);

        button.setProgress (-1.0);
        dispatchPendingMessages();
    };

    run(); // whatever a first run makes once
    const auto before = busyHeapBlocks();

    for (int i = 0; i < 5; ++i)
        run();

    EXPECT_LT ((long) busyHeapBlocks() - (long) before, 20L) << "five progresses, 101 steps each";

    // a client reading the value still gets it
    button.setProgress (0.3);
    EXPECT_EQ (valueOf (handler), "30%");
}

TEST_F (Accessibility, PressClicksAButtonAsAMouseClickWould)
{
    auto& install = add (new DorvaButton ("Install", DorvaButton::Kind::primary, Icon::download), { 20, 20, 160, 36 });
    auto& refresh = add (new IconButton (Icon::refresh, "Refresh"), { 200, 20, 36, 36 });
    int installs = 0, refreshes = 0;
    install.onClick = [&installs]
    { ++installs; };
    refresh.onClick = [&refreshes]
    { ++refreshes; };

    EXPECT_TRUE (handlerOf (install).getActions().invoke (AccessibilityActionType::press));
    EXPECT_TRUE (handlerOf (refresh).getActions().invoke (AccessibilityActionType::press));
    dispatchPendingMessages();
    EXPECT_EQ (installs, 1);
    EXPECT_EQ (refreshes, 1);

    install.setEnabled (false);
    refresh.setEnabled (false);
    handlerOf (install).getActions().invoke (AccessibilityActionType::press);
    handlerOf (refresh).getActions().invoke (AccessibilityActionType::press);
    dispatchPendingMessages();
    EXPECT_EQ (installs, 1);
    EXPECT_EQ (refreshes, 1);
}

TEST_F (Accessibility, ToggleAndPressFlipASwitchAndCallItsOwnerOnlyWhileEnabled)
{
    auto& toggle = add (new Switch(), { 20, 20, 44, 28 });
    int clicks = 0;
    toggle.onClick = [&clicks]
    { ++clicks; };
    auto& handler = handlerOf (toggle);

    ASSERT_TRUE (handler.getCurrentState().isCheckable());
    EXPECT_FALSE (handler.getCurrentState().isChecked());

    handler.getActions().invoke (AccessibilityActionType::toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (handler.getCurrentState().isChecked());
    EXPECT_EQ (clicks, 1);

    handler.getActions().invoke (AccessibilityActionType::press);
    dispatchPendingMessages();
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (clicks, 2);

    // a disabled switch ignores a screen reader as it ignores the mouse
    toggle.setEnabled (false);
    handler.getActions().invoke (AccessibilityActionType::toggle);
    handler.getActions().invoke (AccessibilityActionType::press);
    dispatchPendingMessages();
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (clicks, 2);
}

TEST_F (Accessibility, SettingTheValueChoosesASegmentAsTheUserWould)
{
    auto& language = add (new Segmented(), { 20, 20, 300, 36 });
    language.options = { "Automatic", "English", "Polski" };
    juce::Array<int> chosen;
    language.onChange = [&chosen] (int index)
    { chosen.add (index); };
    auto* value = handlerOf (language).getValueInterface();
    ASSERT_NE (value, nullptr);

    EXPECT_FALSE (value->isReadOnly());
    value->setValueAsString ("Polski");
    EXPECT_EQ (language.selected, 2);
    EXPECT_EQ (value->getCurrentValueAsString(), "Polski");

    // an unknown option, the selected one, and a disabled control change nothing
    value->setValueAsString ("Deutsch");
    value->setValueAsString ("Polski");
    language.setEnabled (false);
    EXPECT_TRUE (value->isReadOnly());
    value->setValueAsString ("English");

    EXPECT_EQ (language.selected, 2);
    EXPECT_EQ (chosen, juce::Array<int> { 2 });

    // the keyboard and the mouse change the same value
    language.setEnabled (true);
    language.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_EQ (value->getCurrentValueAsString(), "Automatic");
    test::clickAt (language, { 150.0f, 18.0f });
    EXPECT_EQ (value->getCurrentValueAsString(), "English");
}

TEST_F (Accessibility, TheCodeEntrysValueIsTheCodeAndTakesOnlyDigits)
{
    auto& entry = add (new CodeEntry(), { 20, 20, 380, 60 });
    int changes = 0, completions = 0;
    entry.onChange = [&changes]
    { ++changes; };
    entry.onComplete = [&completions]
    { ++completions; };
    auto& handler = handlerOf (entry);
    auto* value = handler.getValueInterface();
    ASSERT_NE (value, nullptr);

    value->setValueAsString ("12-34-56 78");
    dispatchPendingMessages();
    EXPECT_EQ (entry.editor.getText(), "123456");
    EXPECT_EQ (value->getCurrentValueAsString(), "123456");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (completions, 1);

    entry.setEnabled (false);
    EXPECT_TRUE (value->isReadOnly());
    value->setValueAsString ("999999");
    dispatchPendingMessages();
    EXPECT_EQ (entry.editor.getText(), "123456");
}

TEST_F (Accessibility, TheCodeEntryIsFocusedThroughItsEditor)
{
    auto& entry = add (new CodeEntry(), { 20, 20, 380, 60 });
    auto& handler = handlerOf (entry);

    // the screen reader's focus request puts the caret into the editor
    handler.getActions().invoke (AccessibilityActionType::focus);

    if (! entry.editor.hasKeyboardFocus (false))
        GTEST_SKIP() << "no keyboard focus on this display";

    EXPECT_TRUE (handler.hasFocus (false));

    // and the editor focused by the program takes the screen reader's focus along
    window.grabKeyboardFocus();
    EXPECT_FALSE (handler.hasFocus (false));
    ASSERT_TRUE (focus (entry.editor));
    EXPECT_TRUE (handler.hasFocus (false));
    EXPECT_EQ (entry.editor.getAccessibilityHandler(), nullptr);
}

//==============================================================================
TEST_F (Accessibility, TheWindowShowsOneElementPerEnabledControlInReadingOrder)
{
    auto& email = add (new TextInput ("name@example.com"), { 20, 20, 300, 40 });
    auto& refresh = add (new IconButton (Icon::refresh, "Refresh"), { 340, 20, 36, 36 });
    auto& code = add (new CodeEntry(), { 20, 80, 380, 60 });
    auto& language = add (new Segmented(), { 20, 160, 300, 36 });
    auto& startWithSystem = add (new Switch(), { 340, 160, 44, 28 });
    auto& signIn = add (new DorvaButton ("Sign in", DorvaButton::Kind::primary, orlvane::ui::Icon::none), { 20, 220, 120, 36 });
    auto& otherAddress = add (new DorvaButton ("Use another e-mail", DorvaButton::Kind::link, orlvane::ui::Icon::none), { 160, 220, 200, 36 });
    language.options = { "Automatic", "English", "Polski" };
    signIn.setEnabled (false);

    const auto childrenOfWindow = [this]
    {
        std::vector<juce::Component*> found;
        for (auto* child : handlerOf (window).getChildren())
            found.push_back (&child->getComponent());
        return found;
    };

    EXPECT_EQ (childrenOfWindow(), (std::vector<juce::Component*> { &email, &refresh, &code, &language, &startWithSystem, &otherAddress }));

    // a disabled control is left out (JUCE's traversal skips it) and reports itself disabled
    // and not focusable; enabled again it is back in its place
    auto& disabled = handlerOf (signIn);
    EXPECT_FALSE (disabled.getComponent().isEnabled());
    EXPECT_FALSE (disabled.getCurrentState().isFocusable());
    EXPECT_EQ (disabled.getParent(), &handlerOf (window));

    signIn.setEnabled (true);
    EXPECT_TRUE (handlerOf (signIn).getCurrentState().isFocusable());
    EXPECT_EQ (childrenOfWindow(), (std::vector<juce::Component*> { &email, &refresh, &code, &language, &startWithSystem, &signIn, &otherAddress }));

    for (auto* c : std::initializer_list<juce::Component*> { &email, &refresh, &code, &language, &startWithSystem, &otherAddress })
    {
        c->setEnabled (false);
        EXPECT_FALSE (handlerOf (*c).getCurrentState().isFocusable()) << handlerOf (*c).getTitle();
    }
}
} // namespace

#endif
