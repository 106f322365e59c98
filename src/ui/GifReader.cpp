#include "ui/GifReader.h"

#include "ui/DecodedPixels.h"

#include <cstring>

namespace dorva::ui
{
GifReader::GifReader (const void* d, std::size_t n)
    : data (static_cast<const juce::uint8*> (d))
    , size (n)
{
}

juce::Image GifReader::read()
{
    if (size < 13)
        return {};

    const auto screenFlags = data[10];
    position = 13;

    if ((screenFlags & 0x80) != 0 && ! readPalette (2 << (screenFlags & 7)))
        return {};

    int transparent = -1;

    while (position < size)
    {
        const auto introducer = data[position++];

        if (introducer == ';')
            return {};

        if (introducer == '!')
        {
            if (! readExtension (transparent))
                return {};

            continue;
        }

        if (introducer == ',')
            return readImage (transparent);
    }

    return {};
}

bool GifReader::readPalette (int colours)
{
    if ((std::size_t) colours * 3 > size - position)
        return false;

    for (int i = 0; i < colours; ++i, position += 3)
        palette[i] = { data[position], data[position + 1], data[position + 2], 0xff };

    for (int i = colours; i < 256; ++i)
        palette[i] = { 0, 0, 0, 0xff };

    hasPalette = true;
    return true;
}

bool GifReader::readExtension (int& transparent)
{
    if (position >= size)
        return false;

    const auto label = data[position++];
    bool first = true;

    for (;;)
    {
        if (position >= size)
            return false;

        const std::size_t length = data[position++];

        if (length == 0)
            return true;

        if (length > size - position)
            return false;

        // the graphic control extension's first block: flags, delay, transparent index
        if (label == 0xf9 && first && length >= 4)
            transparent = (data[position] & 1) != 0 ? data[position + 3] : -1;

        first = false;
        position += length;
    }
}

int GifReader::nextCode (int codeSize)
{
    while (bitCount < codeSize)
    {
        if (blockLeft == 0)
        {
            if (dataEnded || position >= size)
                return -1;

            blockLeft = data[position++];

            if (blockLeft == 0)
            {
                dataEnded = true;
                return -1;
            }
        }

        if (position >= size)
            return -1;

        bits |= (juce::uint32) data[position++] << bitCount;
        bitCount += 8;
        --blockLeft;
    }

    const auto code = (int) (bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;
    return code;
}

bool GifReader::skipToTerminator()
{
    if (dataEnded)
        return true;

    position += blockLeft;

    while (position < size)
    {
        const std::size_t length = data[position++];

        if (length == 0)
            return true;

        if (length > size - position)
            return false;

        position += length;
    }

    return false;
}

juce::Image GifReader::readImage (int transparent)
{
    if (9 > size - position)
        return {};

    const auto* d = data + position;
    const int width = d[4] | (d[5] << 8), height = d[6] | (d[7] << 8);
    const auto flags = d[8];
    position += 9;

    if ((flags & 0x80) != 0 && ! readPalette (2 << (flags & 7)))
        return {};

    if (! hasPalette || width == 0 || height == 0 || position >= size)
        return {};

    const int minimumCodeSize = data[position++];

    if (minimumCodeSize < 2 || minimumCodeSize > 8)
        return {};

    DecodedPixels pixels;

    if (! pixels.allocate (width, height, 4))
        return {};

    if (transparent >= 0)
        palette[transparent] = { 0, 0, 0, 0 };

    // rows in the order they arrive: every row, or the four passes of interlacing
    const auto interlaced = (flags & 0x40) != 0;
    int pass = 0, row = 0, column = 0;
    const auto total = (juce::int64) width * height;
    juce::int64 written = 0;

    const auto put = [&] (int index)
    {
        if (written >= total)
            return;

        std::memcpy (pixels.row (row) + column * 4, palette[index].data(), 4);
        ++written;

        if (++column < width)
            return;

        column = 0;
        static const int start[] = { 0, 4, 2, 1 }, step[] = { 8, 8, 4, 2 };
        row += interlaced ? step[pass] : 1;

        while (interlaced && row >= height && pass < 3)
            row = start[++pass];
    };

    const int clear = 1 << minimumCodeSize, end = clear + 1;
    int codeSize = minimumCodeSize + 1, next = clear + 2, previous = -1;
    juce::uint8 first = 0;

    for (;;)
    {
        const auto code = nextCode (codeSize);

        if (code < 0)
            return {};

        if (code == clear)
        {
            codeSize = minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }

        if (code == end)
            break;

        if (previous < 0)
        {
            if (code >= clear)
                return {};

            put (code);
            first = (juce::uint8) code;
            previous = code;
            continue;
        }

        if (code > next || (code == next && next >= maxCodes))
            return {};

        // the string of the code (or, for the code being defined, the previous one's and
        // its own first character), written from its end
        auto current = code == next ? previous : code;
        int depth = 0;

        while (current >= clear)
        {
            stack[depth++] = suffix[current];
            current = prefix[current];
        }

        stack[depth++] = (juce::uint8) current;
        first = (juce::uint8) current;

        while (depth > 0)
            put (stack[--depth]);

        if (code == next)
            put (first);

        if (next < maxCodes)
        {
            prefix[next] = (juce::uint16) previous;
            suffix[next] = first;
            ++next;

            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }

        previous = code;
    }

    // image data that ends before its last pixel is a picture cut short
    if (written < total || ! skipToTerminator())
        return {};

    return pixels.toImage (transparent >= 0);
}
} // namespace dorva::ui
