#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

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

    // plain ASCII is its own shortest form; most expanded inputs are, and the round trip below
    // took half of a JSON fuzzer's time on them
    if (std::all_of (data, data + size, [] (std::uint8_t b)
                     { return b != 0 && b < 0x80; }))
        return juce::String::fromUTF8 (bytes, (int) size);

    if (! juce::CharPointer_UTF8::isValidString (bytes, (int) size) || std::memchr (data, 0, size) != nullptr)
        return std::nullopt;

    // nor are the halves of UTF-16 pairs characters of well-formed UTF-8 (ED A0 to ED BF): two
    // of them in a row would be written as an escaped pair and read back as the one character
    // they make together, which Windows sees in both
    for (std::size_t i = 0; i + 1 < size; ++i)
        if (data[i] == 0xed && data[i + 1] >= 0xa0)
            return std::nullopt;

    // written again from its characters, a text in shortest form gives back the same bytes
    const juce::String text (juce::String::fromUTF8 (bytes, (int) size).toUTF32());

    if (text.getNumBytesAsUTF8() != size || std::memcmp (text.toRawUTF8(), bytes, size) != 0)
        return std::nullopt;

    return text;
}

/** The fuzzer's bytes, or, when they begin with 0x01, a text nested deeply from a few bytes:
    0x01, a count byte c, then A 0x01 B 0x01 C stand for A repeated n times, B, and C repeated n
    times, where n = (c + 1)² · 2 (up to 131072) and the whole stays within 32 KiB: four times
    the ≈ 8,000 levels at which JUCE's parser overflowed its stack under ASan, where 256 KiB held
    the JSON fuzzers at a hundred inputs a second. Without it, the fuzzer's inputs of some
    kilobytes would never nest deeper than the stack holds.
*/
inline std::string expandedBytes (const std::uint8_t* data, std::size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);

    if (size < 2 || bytes[0] != '\x01')
        return bytes;

    const auto first = bytes.find ('\x01', 2);
    const auto second = first == std::string::npos ? first : bytes.find ('\x01', first + 1);

    if (second == std::string::npos)
        return bytes.substr (2);

    const auto open = bytes.substr (2, first - 2), inner = bytes.substr (first + 1, second - first - 1), close = bytes.substr (second + 1);
    const auto unit = std::max<std::size_t> (1, open.size() + close.size());
    const auto count = std::min<std::size_t> ((std::size_t) ((std::uint8_t) bytes[1] + 1) * ((std::uint8_t) bytes[1] + 1) * 2, (32u << 10) / unit);

    std::string text;
    text.reserve (count * (open.size() + close.size()) + inner.size());

    for (std::size_t i = 0; i < count; ++i)
        text += open;

    text += inner;

    for (std::size_t i = 0; i < count; ++i)
        text += close;

    return text;
}

/** A well-formed text for a JSON reader (expandedBytes of the fuzzer's bytes, so also one nested
    far deeper than any stack holds), without the long runs of digits on which JUCE's parser
    overflows signed integers (whole numbers of 20 digits, exponents of 10): undefined behaviour
    inside JUCE, not in the code under test.
*/
inline std::optional<juce::String> jsonInputText (const std::uint8_t* data, std::size_t size)
{
    const auto bytes = expandedBytes (data, size);
    auto text = wellFormedText (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());

    // stepped through once: indexing a UTF-8 text counts from its start every time
    if (text.has_value())
        for (auto [p, run] = std::pair (text->getCharPointer(), 0); ! p.isEmpty(); ++p)
            if ((run = juce::CharacterFunctions::isDigit (*p) ? run + 1 : 0) > 9)
                return std::nullopt;

    return text;
}
} // namespace dorva::fuzz
