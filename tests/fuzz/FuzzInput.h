#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace dorva::fuzz
{
/** The fuzzer's bytes as a text of the kind the program handles, or nothing. Every text the
    program holds reaches it as UTF-16 from Windows or through JUCE's JSON parser, which writes
    each character in its shortest form. JUCE's String trusts that: malformed or overlong UTF-8
    makes it read or write past its buffers, a fault of the input, not of the code under test.
*/
inline std::optional<juce::String> wellFormedText (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size) || std::memchr (data, 0, size) != nullptr)
        return std::nullopt;

    // written again from its characters, a text in shortest form gives back the same bytes
    const juce::String text (juce::String::fromUTF8 (bytes, (int) size).toUTF32());

    if (text.getNumBytesAsUTF8() != size || std::memcmp (text.toRawUTF8(), bytes, size) != 0)
        return std::nullopt;

    return text;
}

/** A well-formed text for a JSON reader, without the long runs of digits on which JUCE's parser
    overflows signed integers (whole numbers of 20 digits, exponents of 10): undefined behaviour
    inside JUCE, not in the code under test.
*/
inline std::optional<juce::String> jsonInputText (const std::uint8_t* data, std::size_t size)
{
    auto text = wellFormedText (data, size);

    // one walk over the characters (indexing a UTF-8 text walks it from its start each time)
    if (text.has_value())
    {
        int run = 0;

        for (auto p = text->getCharPointer(); ! p.isEmpty();)
            if ((run = juce::CharacterFunctions::isDigit (p.getAndAdvance()) ? run + 1 : 0) > 9)
                return std::nullopt;
    }

    return text;
}
} // namespace dorva::fuzz
