#pragma once

#include "kit/FocusCue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orlvane::ui
{

/** A row of mutually exclusive options in one pill. The owner fills `options`, sets `selected`
    and repaints; onChange gets the index the user chose, with the mouse or, as in a Windows
    radio group, with the arrow keys (Home and End for the ends). It is one Tab stop; screen
    readers see a choice named by its title or tooltip whose value is the selected option. */
class Segmented : public juce::Component, public juce::SettableTooltipClient
{
public:
    Segmented();

    std::function<void (int)> onChange;
    juce::StringArray options;
    int selected = 0;

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    /** Selects the option as the user's choice (onChange and screen readers are told); nothing
        happens for the selected option, an index out of range or a disabled control. */
    void choose (int index);

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    FocusCue focusCue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};

} // namespace orlvane::ui
