#pragma once

#include "kit/ShowingTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** The text caret of the program's text fields. JUCE's own blinks on a timer from the first time
    a field is laid out for as long as the field exists, focused or not, on the screen or not;
    this one blinks only while its field has the keyboard focus and is on the screen, and is
    hidden and still otherwise. */
class Caret : public juce::CaretComponent
{
public:
    explicit Caret (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    /** Whether it blinks now. */
    bool isBlinking() const noexcept { return blink.isTicking(); }

    static constexpr int blinkMs = 380;

private:
    bool shouldShow() const;
    void toggle();

    juce::Component* const owner;
    // the field's showing is what counts: the caret itself is hidden every other blink
    ShowingTimer blink { owner != nullptr ? *owner : *this, [this]
                         { toggle(); } };

    JUCE_DECLARE_NON_COPYABLE (Caret)
};

} // namespace orlvane::ui
