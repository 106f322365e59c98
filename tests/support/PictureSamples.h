#pragma once

#include <string>

namespace dorva::test
{
/** Pictures made for the tests and the fuzzer's seeds, each a smooth wash with a corner marked,
    so a decoder that drops or shifts rows shows it. */
namespace pictures
{
    enum class PngKind
    {
        rgb8,
        rgba8,
        grey16,
        greyAlpha8,
        palette4Transparent, // a 4-bit palette with a transparent entry
    };

    /** A PNG of the kind, optionally Adam7-interlaced. */
    std::string png (int width, int height, PngKind kind = PngKind::rgb8, bool interlaced = false);

    /** A JPEG (RGB, quality 85), optionally progressive, optionally greyscale. */
    std::string jpeg (int width, int height, bool progressive = false, bool grey = false);

    /** A GIF89a of four colours. */
    std::string gif (int width, int height);

    /** The CRC-32 of PNG chunks over the bytes (a chunk's type and data). */
    unsigned long crc32 (const std::string& bytes, std::size_t from, std::size_t length);

    /** The PNG with its IHDR's width and height replaced and the chunk's CRC made right again. */
    std::string withPngSize (std::string png, unsigned width, unsigned height);
} // namespace pictures
} // namespace dorva::test
