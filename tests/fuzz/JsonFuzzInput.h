#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace dorva::fuzz
{
/** The fuzzer's bytes as the text that JSON readers of the program receive, or nothing for an
    input that only exercises faults of JUCE's own parser:
    - answers and files are read as UTF-8 text, and the parser reads on past a zero byte after a
      lone "-" into whatever follows it in the buffer;
    - the parser overflows signed integers on long runs of digits (whole numbers of 20 digits,
      exponents of 10): undefined behaviour inside JUCE, not in the code under test.
*/
inline std::optional<juce::String> jsonInputText (const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size) || std::memchr (data, 0, size) != nullptr)
        return std::nullopt;

    auto text = juce::String::fromUTF8 (bytes, (int) size);

    for (int i = 0, run = 0; i < text.length(); ++i)
        if ((run = juce::CharacterFunctions::isDigit (text[i]) ? run + 1 : 0) > 9)
            return std::nullopt;

    return text;
}
} // namespace dorva::fuzz
