#include "base/JsonParse.h"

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

    /** The value of the four hex digits at p, or -1. */
    int hexUnit (juce::String::CharPointerType p)
    {
        int value = 0;

        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

            if (digit < 0)
                return -1;

            value = (value << 4) | digit;
        }

        return value;
    }

    bool isHighHalf (int unit) { return unit >= 0xd800 && unit <= 0xdbff; }
    bool isLowHalf (int unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

    /** The text with every escaped pair of UTF-16 halves ("\ud83c\udfb9", as JUCE's own writer
        puts a character beyond U+FFFF) written as the one character it stands for: JUCE's parser
        reads each half as a character of its own. A half without its partner stays as it is, as
        JUCE's writer puts one that a text held (a Windows file name may), so that it reads back
        the same. Escapes are stepped over whole, so "\\ud83c" stays as it is. */
    juce::String withJoinedHalves (const juce::String& text)
    {
        if (! text.containsIgnoreCase ("\\ud"))
            return text;

        juce::MemoryOutputStream out ((size_t) text.getNumBytesAsUTF8());

        for (auto p = text.getCharPointer();;)
        {
            const auto c = p.getAndAdvance();

            if (c == 0)
                break;

            if (c != '\\' || *p != 'u')
            {
                out.appendUTF8Char (c);

                if (c == '\\' && ! p.isEmpty())
                    out.appendUTF8Char (p.getAndAdvance());

                continue;
            }

            const auto unit = hexUnit (p + 1);

            if (unit < 0xd800 || unit > 0xdfff)
            {
                out.appendUTF8Char (c);
                continue;
            }

            p += 5;

            if (const auto low = (*p == '\\' && p[1] == 'u') ? hexUnit (p + 2) : -1; isHighHalf (unit) && isLowHalf (low))
            {
                out.appendUTF8Char ((juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00)));
                p += 6;
            }
            else
            {
                out << "\\u" << juce::String::toHexString (unit).paddedLeft ('0', 4);
            }
        }

        return out.toUTF8();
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

    return juce::JSON::parse (withJoinedHalves (text));
}
} // namespace dorva
