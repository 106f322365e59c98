#pragma once

#include "kit/KeyedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** An on/off toggle: a click, Space or Return flips the button's toggle state. Owners use the
    toggle state and onClick, and name it for screen readers with its title or tooltip; a disabled
    switch ignores clicks and is drawn faded. */
class Switch : public KeyedButton
{
public:
    Switch();

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};

} // namespace orlvane::ui
