#pragma once

#include "kit/FocusCue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** The keyboard on a focused button of the kit, as Windows handles it. Return clicks at once.
    Space holds the button down and clicks once when it is let go, however long the key repeats;
    the focus leaving first cancels that click. It also keeps the button's focus cue. The button
    passes its key and focus callbacks here. */
class ButtonKeys
{
public:
    explicit ButtonKeys (juce::Button& b)
        : button (b)
    {
    }

    /** True when the key was Return or Space on an enabled button. */
    bool keyPressed (const juce::KeyPress&);
    /** True when a held Space was let go, which clicks the button. */
    bool keyStateChanged();
    void focusGained (juce::Component::FocusChangeType);
    void focusLost();

    /** A key that the button's owner acted on: the ring shows from now on. */
    void keyUsed() { cue.keyUsed (button); }

    /** Whether the button draws its focus ring now. */
    bool showsFocus() const { return cue.isShown (button); }

private:
    void showReleased();

    juce::Button& button;
    FocusCue cue;
    bool spaceHeld = false;
};

} // namespace orlvane::ui
