#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** What a screen reader sees of the kit's buttons. The title is the button's own title when its
    owner set one, else its visible text (for buttons that show it), else its tooltip; the tooltip
    is the help unless it already is the title. Press clicks the button as a mouse click would,
    and a toggleable button also offers toggle; neither does anything while the button is
    disabled, and a disabled button is not focusable. */
class ButtonAccessibility : public juce::AccessibilityHandler
{
public:
    /** Where the button's visible name is. */
    enum class Label
    {
        text, // the button text, drawn on the button
        tooltip // nothing drawn: the tooltip names it
    };

    ButtonAccessibility (juce::Button&, juce::AccessibilityRole, Label, Interfaces = {});

    juce::String getTitle() const override;
    juce::String getHelp() const override;
    juce::AccessibleState getCurrentState() const override;

private:
    static juce::AccessibilityActions actionsFor (juce::Button&);

    juce::Button& button;
    Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonAccessibility)
};

} // namespace orlvane::ui
