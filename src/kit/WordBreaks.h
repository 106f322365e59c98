#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orlvane::ui
{
/** The text with a line break inside every word (a run without blanks) that is wider than the
    width in the font: after the last "\" or "/" that still fits, else after the last character
    that does. JUCE's word wrap never breaks inside a word, so a folder path or an address would
    run past the column; with these breaks each piece fits, and wrapping the text to the width
    keeps every line inside it. */
juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width);
} // namespace orlvane::ui
