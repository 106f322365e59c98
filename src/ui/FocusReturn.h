#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dorva::ui
{
/** Where the keyboard focus goes back to when an overlay (the product panel, a dialog) closes:
    the control that had it when the overlay opened, or, when that one is gone or hidden, what
    the owner names (the page's first control). */
class FocusReturn
{
public:
    /** Names the control to fall back on; nullptr leaves the focus alone. */
    using Fallback = std::function<juce::Component*()>;

    explicit FocusReturn (juce::Component& overlay);

    /** Remembers the focused control, unless it lies inside the overlay. */
    void remember();

    /** Gives the focus back, with its ring when the overlay was closed from the keyboard, and
        forgets it. Nothing happens when the focus is no longer inside the overlay. */
    void giveBack (bool byKey);

    Fallback fallback;
    /** Names a control that takes the focus even before the opener (an overlay that came up
        behind this one and holds the focus next); nullptr from it for none. */
    Fallback before;

private:
    juce::Component& overlay;
    juce::Component::SafePointer<juce::Component> opener;
};
} // namespace dorva::ui
