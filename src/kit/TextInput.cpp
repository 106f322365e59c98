#include "kit/TextInput.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

namespace
{
    // The editor's text, selection and caret, as juce::TextEditor's own handler offers them.
    class EditorText : public juce::AccessibilityTextInterface
    {
    public:
        explicit EditorText (juce::TextEditor& e)
            : editor (e)
        {
        }

        bool isDisplayingProtectedText() const override { return editor.getPasswordCharacter() != 0; }
        bool isReadOnly() const override { return editor.isReadOnly() || ! editor.isEnabled(); }
        int getTotalNumCharacters() const override { return editor.getText().length(); }
        juce::Range<int> getSelection() const override { return editor.getHighlightedRegion(); }
        void setSelection (juce::Range<int> r) override { editor.setHighlightedRegion (r); }
        int getTextInsertionOffset() const override { return editor.getCaretPosition(); }

        juce::String getText (juce::Range<int> r) const override
        {
            if (isDisplayingProtectedText())
                return juce::String::repeatedString (juce::String::charToString (editor.getPasswordCharacter()), r.getLength());

            return editor.getTextInRange (r);
        }

        void setText (const juce::String& newText) override
        {
            if (! isReadOnly())
                editor.setText (newText);
        }

        juce::RectangleList<int> getTextBounds (juce::Range<int> r) const override
        {
            juce::RectangleList<int> onScreen;

            for (const auto& area : editor.getTextBounds (r))
                onScreen.add (editor.localAreaToGlobal (area));

            return onScreen;
        }

        int getOffsetAtPoint (juce::Point<int> onScreen) const override
        {
            return editor.getTextIndexAt (editor.getLocalPoint (nullptr, onScreen));
        }

    private:
        juce::TextEditor& editor;
    };

    // juce::TextEditor's handler is named by the title alone, which owners rarely set: a field
    // that only has a placeholder would be read as a nameless edit
    class InputAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit InputAccessibility (TextInput& i)
            : juce::AccessibilityHandler (i,
                                          i.isReadOnly() ? juce::AccessibilityRole::staticText : juce::AccessibilityRole::editableText,
                                          {},
                                          { std::make_unique<EditorText> (i) })
            , input (i)
        {
        }

        juce::String getTitle() const override
        {
            const auto own = input.getTitle();
            return own.isNotEmpty() ? own : input.getTextToShowWhenEmpty();
        }

        juce::String getHelp() const override { return input.getTooltip(); }

        juce::AccessibleState getCurrentState() const override
        {
            return input.isEnabled() ? juce::AccessibilityHandler::getCurrentState() : juce::AccessibleState();
        }

    private:
        TextInput& input;
    };
} // namespace

TextInput::TextInput (const juce::String& placeholder)
{
    setMultiLine (false);
    setFont (font (15.0f, 500));
    setTextToShowWhenEmpty (placeholder, Palette::textMuted);
    setIndents (14, 0);
    setJustification (juce::Justification::centredLeft);
}

void TextInput::paintOverChildren (juce::Graphics& g)
{
    if (getTotalNumChars() == 0 && hasKeyboardFocus (false) && getTextToShowWhenEmpty().isNotEmpty())
    {
        // where the editor draws it while unfocused
        const juce::Rectangle<int> area (getLeftIndent(),
                                         getTopIndent(),
                                         getWidth() - getBorder().getLeftAndRight() - getLeftIndent(),
                                         getHeight() - getTopIndent());
        g.setColour (Palette::textMuted);
        g.setFont (getFont());
        g.drawText (getTextToShowWhenEmpty(), area, getJustificationType(), true);
    }

    juce::TextEditor::paintOverChildren (g);
}

std::unique_ptr<juce::AccessibilityHandler> TextInput::createAccessibilityHandler()
{
    return std::make_unique<InputAccessibility> (*this);
}

bool TextInput::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    // Ctrl with Alt is AltGr, which types Polish letters
    if (mods.isCtrlDown() && ! mods.isAltDown() && (code == juce::KeyPress::tabKey || (code >= '0' && code <= '9')))
        return false;

    return juce::TextEditor::keyPressed (key);
}

} // namespace orlvane::ui
