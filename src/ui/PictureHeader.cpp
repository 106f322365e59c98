#include "ui/PictureHeader.h"

#include <cstring>
#include <limits>

namespace dorva::ui
{
namespace
{
    /** A cursor over the bytes that reads nothing past their end. */
    class Bytes
    {
    public:
        Bytes (const void* d, std::size_t n)
            : data (static_cast<const juce::uint8*> (d))
            , size (n)
        {
        }

        bool has (std::size_t n) const { return n <= size - position; }
        bool atEnd() const { return position >= size; }

        std::optional<juce::uint8> byte()
        {
            if (! has (1))
                return std::nullopt;

            return data[position++];
        }

        bool skip (std::size_t n)
        {
            if (! has (n))
            {
                position = size;
                return false;
            }

            position += n;
            return true;
        }

        const juce::uint8* peek (std::size_t n) const { return has (n) ? data + position : nullptr; }

    private:
        const juce::uint8* data;
        std::size_t size;
        std::size_t position = 0;
    };

    int bigEndian16 (const juce::uint8* p) { return (p[0] << 8) | p[1]; }
    int littleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }

    juce::int64 bigEndian32 (const juce::uint8* p)
    {
        return ((juce::int64) p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }

    std::optional<PictureHeader> readPng (Bytes in)
    {
        // the signature, then IHDR, which libpng requires as the first chunk
        static const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        const auto* p = in.peek (8 + 8 + 8);

        if (p == nullptr || std::memcmp (p, signature, 8) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
            return std::nullopt;

        const auto width = bigEndian32 (p + 16), height = bigEndian32 (p + 20);
        const auto clamp = [] (juce::int64 v)
        { return (int) juce::jmin<juce::int64> (v, std::numeric_limits<int>::max()); };
        return PictureHeader { PictureHeader::Format::png, clamp (width), clamp (height) };
    }

    bool isFrameHeader (juce::uint8 marker)
    {
        // SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC)
        return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    }

    std::optional<PictureHeader> readJpeg (Bytes in)
    {
        // libjpeg's marker reader: SOI first, then segments until the scan; between them it skips
        // anything that is not a marker. The first frame header is the image (a second one is an
        // error there), and a scan before any frame header is one too.
        in.skip (2);

        for (;;)
        {
            auto b = in.byte();

            while (b.has_value() && *b != 0xff)
                b = in.byte();

            while (b.has_value() && *b == 0xff)
                b = in.byte();

            if (! b.has_value())
                return std::nullopt;

            const auto marker = *b;

            // a stuffed zero, a restart marker or TEM: no length follows
            if (marker == 0x00 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01)
                continue;

            // a second SOI, the end of the image or a scan before any frame header
            if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
                return std::nullopt;

            const auto* lengthBytes = in.peek (2);

            if (lengthBytes == nullptr)
                return std::nullopt;

            const auto length = bigEndian16 (lengthBytes);

            if (isFrameHeader (marker))
            {
                const auto* frame = in.peek (7);

                if (frame == nullptr || length < 8)
                    return std::nullopt;

                return PictureHeader { PictureHeader::Format::jpeg, bigEndian16 (frame + 5), bigEndian16 (frame + 3) };
            }

            if (length < 2 || ! in.skip ((std::size_t) length))
                return std::nullopt;
        }
    }

    std::optional<PictureHeader> readGif (Bytes in)
    {
        // the logical screen, its palette, then blocks until the first image descriptor, whose
        // size is the image the decoder allocates (bytes between blocks are skipped)
        const auto* screen = in.peek (13);

        if (screen == nullptr)
            return std::nullopt;

        const auto screenWidth = littleEndian16 (screen + 6), screenHeight = littleEndian16 (screen + 8);
        const auto flags = screen[10];
        in.skip (13);

        if ((flags & 0x80) != 0)
            in.skip (3u * (2u << (flags & 7)));

        while (! in.atEnd())
        {
            const auto introducer = *in.byte();

            if (introducer == ';')
                return std::nullopt;

            if (introducer == '!')
            {
                // a label, then data blocks up to an empty one
                if (! in.byte().has_value())
                    return std::nullopt;

                for (auto length = in.byte(); length != 0; length = in.byte())
                    if (! length.has_value() || ! in.skip (*length))
                        return std::nullopt;

                continue;
            }

            if (introducer != ',')
                continue;

            const auto* descriptor = in.peek (9);

            if (descriptor == nullptr)
                return std::nullopt;

            const auto width = littleEndian16 (descriptor + 4), height = littleEndian16 (descriptor + 6);
            const auto imageFlags = descriptor[8];
            in.skip (9);

            if ((imageFlags & 0x80) != 0)
                in.skip (3u * (2u << (imageFlags & 7)));

            // the LZW code size: GIF allows 2 to 8
            const auto codeSize = in.byte();

            if (! codeSize.has_value() || *codeSize < 2 || *codeSize > 8)
                return std::nullopt;

            return PictureHeader { PictureHeader::Format::gif, juce::jmax (width, screenWidth), juce::jmax (height, screenHeight) };
        }

        return std::nullopt;
    }
} // namespace

std::optional<PictureHeader> PictureHeader::read (const void* data, std::size_t size)
{
    const Bytes in (data, size);
    const auto* start = in.peek (6);

    if (start == nullptr)
        return std::nullopt;

    if (start[0] == 0x89 && start[1] == 'P')
        return readPng (in);

    if (start[0] == 0xff && start[1] == 0xd8)
        return readJpeg (in);

    if (std::memcmp (start, "GIF87a", 6) == 0 || std::memcmp (start, "GIF89a", 6) == 0)
        return readGif (in);

    return std::nullopt;
}

bool PictureHeader::isWithinCap() const
{
    return width >= 1 && height >= 1 && width <= largestSide && height <= largestSide
           && (juce::int64) width * height <= largestArea;
}
} // namespace dorva::ui
