#include "model/JsonParse.h"

namespace dorva
{
namespace
{
    bool isAscii (juce::juce_wchar c)
    {
        return c < 0x80;
    }

    /** JUCE's parser takes the character after a "-" (and blanks) as the first digit of a number
        whatever it is, also "]", a quote or the end of the text, past which it then reads on. */
    bool digitFollows (juce::String::CharPointerType p)
    {
        while (isAscii (*p) && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        return *p >= '0' && *p <= '9';
    }
} // namespace

int jsonNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    juce::juce_wchar quote = 0;

    // Stepped as the parser steps through strings (getAndAdvance). Outside strings only ASCII
    // is let through, which every way of stepping reads alike.
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();

        if (c == 0)
            return deepest;

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && p.getAndAdvance() == 0)
                return deepest;

            continue;
        }

        if (! isAscii (c) || (c == '-' && ! digitFollows (p)))
            return -1;

        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
            deepest = juce::jmax (deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
}

juce::var parseJson (const juce::String& text)
{
    const auto depth = jsonNestingDepth (text);

    if (depth < 0 || depth > maxJsonDepth)
        return {};

    return juce::JSON::parse (text);
}
} // namespace dorva
