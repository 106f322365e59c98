#pragma once

#include "kit/ButtonKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** An on/off toggle: a click, Space or Return flips the button's toggle state. Owners use the
    toggle state and onClick, and name it for screen readers with its title or tooltip; a disabled
    switch ignores clicks and is drawn faded. */
class Switch : public juce::Button
{
public:
    Switch();

    bool keyPressed (const juce::KeyPress& key) override { return keys.keyPressed (key); }
    bool keyStateChanged (bool) override { return keys.keyStateChanged(); }
    void focusGained (FocusChangeType cause) override
    {
        keys.focusGained (cause);
        juce::Button::focusGained (cause);
    }
    void focusLost (FocusChangeType cause) override
    {
        keys.focusLost();
        juce::Button::focusLost (cause);
    }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ButtonKeys keys { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};

} // namespace orlvane::ui
