#pragma once

#include "kit/DorvaButton.h"
#include "ui/DialogOption.h"
#include "ui/FocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace dorva::ui
{
/** The program's in-window question: the window dimmed, a centred box with a title, a wrapped
    text, one button per option and "Cancel". Cancel, Escape and a click outside the box close it
    without choosing; an option's button closes it, then runs the option's action. */
class Dialog : public juce::Component
{
public:
    Dialog();

    /** Shows the question (replacing one already shown) and takes the keyboard focus. */
    void open (const juce::String& titleText, const juce::String& bodyText, std::vector<DialogOption> optionsToShow);

    /** Hides the dialog and deletes its option buttons; the keyboard focus goes back to where it
        was before the dialog opened (with its ring when the dialog was closed from the
        keyboard). */
    void close (bool byKey = false);

    /** Where the focus goes when the dialog closes and its opener is gone. */
    FocusReturn& getFocusReturn() noexcept { return focusReturn; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The box as the last layout placed it. */
    juce::Rectangle<float> getBoxBounds() const { return box; }
    const juce::OwnedArray<orlvane::ui::DorvaButton>& getOptionButtons() const { return optionButtons; }
    orlvane::ui::DorvaButton& getCancelButton() { return cancelButton; }

    static constexpr float maximumBoxWidth = 520.0f;
    static constexpr float windowMargin = 60.0f; // the box is at most the window's width less this
    static constexpr float padding = 32.0f;
    static constexpr float minimumOptionWidth = 110.0f;
    static constexpr float buttonGap = 10.0f;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void choose (int index);

    juce::String title, text;
    std::vector<DialogOption> options;
    juce::OwnedArray<orlvane::ui::DorvaButton> optionButtons;
    orlvane::ui::DorvaButton cancelButton;
    juce::TextLayout textLayout;
    float textHeight = 0.0f;
    juce::Rectangle<float> box;
    FocusReturn focusReturn { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
} // namespace dorva::ui
