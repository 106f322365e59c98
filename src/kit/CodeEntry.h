#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orlvane::ui
{

/** Six digit boxes drawn over one hidden, transparent editor that takes the typing and pasting.
    Owners read, clear and focus the code through `editor`. Screen readers see the control itself
    as one edit field whose value is the code, named by the control's title (or the editor's). */
class CodeEntry : public juce::Component, public juce::TextEditor::Listener
{
public:
    static constexpr int length = 6;

    CodeEntry();
    ~CodeEntry() override;

    /** After every change of the code. */
    std::function<void()> onChange;
    /** When the code has become six digits, and on Return with six digits. */
    std::function<void()> onComplete;

    juce::TextEditor editor;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Keeps digits only and at most six of them; notes a silent clear by the owner.
    class DigitFilter : public juce::TextEditor::InputFilter
    {
    public:
        explicit DigitFilter (CodeEntry& o)
            : owner (o)
        {
        }
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    private:
        CodeEntry& owner;
    };

    // Repaints at each turn of the caret's 530 ms blink while the editor has the focus.
    class Blink : public juce::Timer
    {
    public:
        explicit Blink (CodeEntry& o)
            : owner (o)
        {
        }
        void timerCallback() override;
        void restart();

    private:
        CodeEntry& owner;
    };

    void updateBlink();

    DigitFilter filter { *this };
    Blink blink { *this };
    // the code as of the last change handled: the editor also reports keystrokes that the
    // filter swallowed, which must not complete the same code twice
    juce::String handledText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeEntry)
};

} // namespace orlvane::ui
