#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

namespace dorva::ui
{
/** The GIF's first image (JUCE's reader writes past its tables and its image on crafted files).
    Its blocks are walked as PictureHeader walks them; a picture whose image data ends before its
    last pixel or its terminator is a failed one. Its tables are 20 KiB: make it on the heap, not
    on the stack of a thread. */
class GifReader
{
public:
    /** Over the bytes, which must outlive the reader. */
    GifReader (const void* data, std::size_t size);

    /** The first image, or an invalid image for bytes that do not hold a whole one. */
    juce::Image read();

private:
    bool readPalette (int colours);
    bool readExtension (int& transparent);
    /** The next code of the LZW stream, read across its data blocks; -1 at their end. */
    int nextCode (int codeSize);
    /** After the end-of-information code, the rest of the data blocks up to the terminator. */
    bool skipToTerminator();
    juce::Image readImage (int transparent);

    static constexpr int maxCodes = 4096;

    const juce::uint8* data;
    std::size_t size;
    std::size_t position = 0;
    std::array<juce::uint8, 4> palette[256] {};
    bool hasPalette = false;
    juce::uint16 prefix[maxCodes] {};
    juce::uint8 suffix[maxCodes] {};
    juce::uint8 stack[maxCodes + 1] {};
    juce::uint32 bits = 0;
    int bitCount = 0;
    std::size_t blockLeft = 0;
    bool dataEnded = false;
};
} // namespace dorva::ui
