#include "kit/Caret.h"

namespace orlvane::ui
{

Caret::Caret (juce::Component* keyFocusOwner)
    : juce::CaretComponent (keyFocusOwner)
    , owner (keyFocusOwner)
{
}

bool Caret::shouldShow() const
{
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void Caret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // the field calls this on every move of the caret and when it loses the focus; a move shows
    // the caret at once and starts its blink afresh
    setBounds (characterArea.withWidth (2));

    if (shouldShow())
    {
        setVisible (true);
        blink.start (blinkMs);
    }
    else
    {
        blink.stop();
        setVisible (false);
    }
}

void Caret::toggle()
{
    if (! shouldShow())
    {
        blink.stop();
        setVisible (false);
        return;
    }

    setVisible (! isVisible());
}

} // namespace orlvane::ui
