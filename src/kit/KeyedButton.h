#pragma once

#include "kit/ButtonKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** A button of the kit that takes the keyboard as a Windows button does (ButtonKeys): the base of
    the kit's buttons and switch. */
class KeyedButton : public juce::Button
{
public:
    using juce::Button::Button;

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

    /** Whether the focus ring is drawn now (the keyboard brought the focus or was used here). */
    bool showsFocus() const { return keys.showsFocus(); }

protected:
    ButtonKeys keys { *this };
};

} // namespace orlvane::ui
