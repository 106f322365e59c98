#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** Whether a control shows that it has the keyboard focus. As in Windows, the ring appears only
    once the keyboard is in use: focus reached with Tab, a key the focused control acted on, or a
    focus the program moves because of a key (an arrow within a row, Escape giving the focus back,
    a page shortcut; see ByKey). A click or a focus given by the program on its own shows none. */
class FocusCue
{
public:
    /** While one lives, focus given on the message thread counts as the keyboard's. */
    class ByKey
    {
    public:
        ByKey() { keyGiven() = true; }
        ~ByKey() { keyGiven() = false; }

        /** Gives the control the focus, with the ring. */
        static void give (juce::Component& control)
        {
            const ByKey scope;
            control.grabKeyboardFocus();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE (ByKey)
    };

    void focusGained (juce::Component& control, juce::Component::FocusChangeType cause)
    {
        shown = cause == juce::Component::focusChangedByTabKey || keyGiven();
        control.repaint();
    }

    void focusLost (juce::Component& control)
    {
        shown = false;
        control.repaint();
    }

    void keyUsed (juce::Component& control)
    {
        if (! shown)
        {
            shown = true;
            control.repaint();
        }
    }

    bool isShown (const juce::Component& control) const { return shown && control.hasKeyboardFocus (false); }

    /** The ring: a 2-pixel line just inside the given outline. */
    static void drawRing (juce::Graphics& g, juce::Rectangle<float> outline, float cornerSize, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (outline.reduced (0.5f), juce::jmax (0.0f, cornerSize - 0.5f), 2.0f);
    }

private:
    static bool& keyGiven()
    {
        static bool given = false;
        return given;
    }

    bool shown = false;
};

} // namespace orlvane::ui
