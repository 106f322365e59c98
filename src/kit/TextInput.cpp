#include "kit/TextInput.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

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

} // namespace orlvane::ui
