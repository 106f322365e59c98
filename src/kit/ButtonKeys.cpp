#include "kit/ButtonKeys.h"

namespace orlvane::ui
{

bool ButtonKeys::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (! button.isEnabled() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        button.triggerClick();
    }
    else if (key.getKeyCode() == juce::KeyPress::spaceKey)
    {
        if (! spaceHeld)
        {
            spaceHeld = true;
            button.setState (juce::Button::buttonDown);
        }
    }
    else
    {
        return false;
    }

    cue.keyUsed (button);
    return true;
}

bool ButtonKeys::keyStateChanged()
{
    if (! spaceHeld || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        return false;

    spaceHeld = false;

    // posted, as Return's click is (what the click does may delete the button); the button stays
    // down until the click's own flash has been painted
    if (button.isEnabled())
        button.triggerClick();
    else
        showReleased();

    return true;
}

void ButtonKeys::focusGained (juce::Component::FocusChangeType cause)
{
    cue.focusGained (button, cause);
}

void ButtonKeys::focusLost()
{
    cue.focusLost (button);

    if (spaceHeld)
    {
        spaceHeld = false;
        showReleased();
    }
}

void ButtonKeys::showReleased()
{
    button.setState (button.isMouseOver (true) ? juce::Button::buttonOver : juce::Button::buttonNormal);
}

} // namespace orlvane::ui
