#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** A single-line field with a placeholder; its frame and focus ring come from the look-and-feel.
    Owners use the editor's own operations (text, onReturnKey, onTextChange). Screen readers see
    it as juce::TextEditor's edit field, named by its title or, without one, by its placeholder. */
class TextInput : public juce::TextEditor
{
public:
    explicit TextInput (const juce::String& placeholder);

    /** JUCE hides the placeholder while the editor has the focus; this field keeps it until the
        first character, in the same place. */
    void paintOverChildren (juce::Graphics& g) override;

    /** The window's shortcuts (Ctrl+Tab, Ctrl and a digit) pass through; they are not typing. */
    bool keyPressed (const juce::KeyPress& key) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInput)
};

} // namespace orlvane::ui
