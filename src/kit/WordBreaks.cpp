#include "kit/WordBreaks.h"

namespace orlvane::ui
{
namespace
{
    juce::String breakWord (juce::String word, const juce::Font& font, float width)
    {
        juce::String broken;

        while (word.length() > 1 && font.getStringWidthFloat (word) > width)
        {
            // the longest start that fits, at least one character
            auto fits = 1;

            while (fits < word.length() && font.getStringWidthFloat (word.substring (0, fits + 1)) <= width)
                ++fits;

            auto cut = fits;

            while (cut > 0 && word[cut - 1] != '\\' && word[cut - 1] != '/')
                --cut;

            if (cut == 0)
                cut = fits;

            broken << word.substring (0, cut) << "\n";
            word = word.substring (cut);
        }

        return broken + word;
    }
} // namespace

juce::String breakLongWords (const juce::String& text, const juce::Font& font, float width)
{
    juce::String result;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (juce::CharacterFunctions::isWhitespace (*p))
        {
            result += *p;
            ++p;
            continue;
        }

        const auto start = p;

        while (! p.isEmpty() && ! juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        result += breakWord (juce::String (start, p), font, width);
    }

    return result;
}
} // namespace orlvane::ui
