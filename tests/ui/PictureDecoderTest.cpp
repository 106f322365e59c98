// Pictures as a server or a broken connection may deliver them: each decodes to its picture or
// ends as a failed one (an invalid image), never as a crash, and nothing beyond the cap for
// artwork is allocated for.

#include "PictureSamples.h"

#include "ui/PictureDecoder.h"
#include "ui/PictureHeader.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    namespace pictures = dorva::test::pictures;
    using Format = PictureHeader::Format;

    juce::Image decode (const std::string& bytes) { return decodePicture (bytes.data(), bytes.size()); }

    std::string firstHalf (const std::string& bytes) { return bytes.substr (0, bytes.size() / 2); }

    /** The JPEG with its frame header's width and height replaced. */
    std::string withJpegSize (std::string jpeg, int width, int height)
    {
        for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        {
            const auto m = (unsigned char) jpeg[i + 1];

            if ((unsigned char) jpeg[i] == 0xff && (m == 0xc0 || m == 0xc2))
            {
                jpeg[i + 5] = (char) (height >> 8), jpeg[i + 6] = (char) height;
                jpeg[i + 7] = (char) (width >> 8), jpeg[i + 8] = (char) width;
                return jpeg;
            }
        }

        ADD_FAILURE() << "no frame header";
        return jpeg;
    }

    /** The GIF with its logical screen's (at 6) or first image descriptor's size replaced. */
    std::string withGifSize (std::string gif, bool screen, int width, int height)
    {
        auto at = (std::size_t) 6;

        if (! screen)
        {
            at = gif.find (',', 13 + 3 * (2u << (gif[10] & 7)));
            EXPECT_NE (at, std::string::npos);
            at += 5;
        }

        gif[at] = (char) width, gif[at + 1] = (char) (width >> 8);
        gif[at + 2] = (char) height, gif[at + 3] = (char) (height >> 8);
        return gif;
    }

    /** The GIF with the LZW code size of its first image replaced. */
    std::string withGifCodeSize (std::string gif, int codeSize)
    {
        const auto at = gif.find (',', 13 + 3 * (2u << (gif[10] & 7)));
        gif[at + 10] = (char) codeSize;
        return gif;
    }
} // namespace

TEST (PictureDecoder, EveryKindOfPictureDecodesToItsPixels)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool opaque;
    };

    const Case cases[] = {
        { "PNG, RGB", pictures::png (40, 30), true },
        { "PNG, RGBA", pictures::png (40, 30, pictures::PngKind::rgba8), false },
        { "PNG, 16-bit grey", pictures::png (40, 30, pictures::PngKind::grey16), true },
        { "PNG, grey and alpha, interlaced", pictures::png (40, 30, pictures::PngKind::greyAlpha8, true), false },
        { "PNG, 4-bit palette with a transparent entry, interlaced", pictures::png (40, 30, pictures::PngKind::palette4Transparent, true), false },
        { "JPEG, baseline", pictures::jpeg (40, 30), true },
        { "JPEG, progressive", pictures::jpeg (40, 30, true), true },
        { "JPEG, grey", pictures::jpeg (40, 30, false, true), true },
        { "GIF", pictures::gif (40, 30), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_FALSE (c.bytes.empty());
        const auto image = decode (c.bytes);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 40);
        EXPECT_EQ (image.getHeight(), 30);

        const auto header = PictureHeader::read (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->width, 40);
        EXPECT_EQ (header->height, 30);
    }

    // the colours land where they were: the marked corner red, the wash's far corner not
    for (const auto* bytes : { &cases[0].bytes, &cases[5].bytes })
    {
        const auto image = decode (*bytes);
        const auto corner = image.getPixelAt (1, 1), far = image.getPixelAt (39, 29);
        EXPECT_GT (corner.getRed(), 200);
        EXPECT_LT (corner.getGreen(), 60);
        EXPECT_GT (far.getGreen(), 200);
    }

    const auto rgba = decode (cases[1].bytes);
    EXPECT_EQ (rgba.getPixelAt (10, 10).getAlpha(), 255);
    EXPECT_NEAR (rgba.getPixelAt (11, 10).getAlpha(), 128, 1);
    EXPECT_EQ (decode (cases[4].bytes).getPixelAt (0, 0).getAlpha(), 0) << "the palette's transparent entry";
}

TEST (PictureDecoder, DamagedPicturesAreFailedPicturesNotCrashes)
{
    const auto png = pictures::png (64, 48);
    const auto interlaced = pictures::png (64, 48, pictures::PngKind::rgba8, true);
    const auto jpeg = pictures::jpeg (64, 48);
    const auto progressive = pictures::jpeg (64, 48, true);
    const auto gif = pictures::gif (64, 48);

    auto badIhdrCrc = png;
    badIhdrCrc[29] = (char) (badIhdrCrc[29] ^ 0x5a);
    auto badIdatCrc = png;
    badIdatCrc[badIdatCrc.size() - 13] = (char) (badIdatCrc[badIdatCrc.size() - 13] ^ 1);
    auto badIdatData = png;
    badIdatData[41 + 8] = (char) 0xff;
    auto jpegScanGarbage = jpeg;
    for (auto i = jpeg.size() / 2; i < jpeg.size() - 2; ++i)
        jpegScanGarbage[i] = (char) 0xff;

    const std::pair<const char*, std::string> cases[] = {
        { "PNG cut in half", firstHalf (png) },
        { "PNG without its last bytes (IEND)", png.substr (0, png.size() - 12) },
        { "PNG ending inside IHDR", png.substr (0, 20) },
        { "PNG of its signature only", png.substr (0, 8) },
        { "PNG whose IHDR's checksum is wrong", badIhdrCrc },
        { "PNG whose IDAT's checksum is wrong", badIdatCrc },
        { "PNG whose compressed data is broken", badIdatData },
        { "interlaced PNG cut in half", firstHalf (interlaced) },
        { "PNG declaring 0 × 0", pictures::withPngSize (png, 0, 0) },
        { "JPEG cut in half", firstHalf (jpeg) },
        { "progressive JPEG cut in half", firstHalf (progressive) },
        { "JPEG ending in its header", jpeg.substr (0, 40) },
        { "JPEG whose scan is garbage", jpegScanGarbage },
        { "GIF ending before its image", gif.substr (0, 20) },
        { "GIF cut in half", firstHalf (gif) },
        { "GIF whose LZW code size is 12 (JUCE's reader wrote past its tables)", withGifCodeSize (gif, 12) },
        { "GIF whose LZW code size is 0", withGifCodeSize (gif, 0) },
        { "bytes of no picture", std::string ("<html>Service unavailable</html>") },
        { "nothing", std::string() },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (decode (bytes).isValid());
    }
}

TEST (PictureDecoder, PicturesDeclaringMoreThanTheCapAreRefusedBeforeDecoding)
{
    constexpr auto side = PictureHeader::largestSide;
    static_assert (side == 4096 && PictureHeader::largestArea == 4096 * 4096);

    struct Case
    {
        const char* what;
        std::string bytes;
        Format format;
        int width, height;
    };

    const auto png = pictures::png (16, 8);
    const auto jpeg = pictures::jpeg (16, 8);
    const auto gif = pictures::gif (16, 8);

    // the small bodies of the declared giants are what a server needs to send: before the cap,
    // each allocated the whole declared picture at once
    const Case cases[] = {
        { "PNG declaring 20000 × 20000", pictures::withPngSize (png, 20000, 20000), Format::png, 20000, 20000 },
        { "PNG declaring 2^31 − 1 wide", pictures::withPngSize (png, 0x7fffffff, 1), Format::png, 0x7fffffff, 1 },
        { "PNG one pixel too wide", pictures::png (side + 1, 1), Format::png, side + 1, 1 },
        { "JPEG declaring 20000 × 20000", withJpegSize (jpeg, 20000, 20000), Format::jpeg, 20000, 20000 },
        { "JPEG one pixel too high", pictures::jpeg (8, side + 1), Format::jpeg, 8, side + 1 },
        { "GIF whose screen is 65535 × 65535", withGifSize (gif, true, 65535, 65535), Format::gif, 65535, 65535 },
        { "GIF whose image is 65535 × 65535", withGifSize (gif, false, 65535, 65535), Format::gif, 65535, 65535 },
        { "GIF whose image is 5000 × 8", withGifSize (withGifSize (gif, true, 5000, 8), false, 5000, 8), Format::gif, 5000, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto header = PictureHeader::read (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->format, c.format);
        EXPECT_EQ (header->width, c.width);
        EXPECT_EQ (header->height, c.height);
        EXPECT_FALSE (header->isWithinCap());
        EXPECT_FALSE (decode (c.bytes).isValid());
    }

    // the largest side itself is artwork still
    for (const auto& bytes : { pictures::png (side, 2), pictures::jpeg (2, side), pictures::gif (side, 2) })
    {
        const auto image = decode (bytes);
        EXPECT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth() * image.getHeight(), side * 2);
    }
}

TEST (PictureHeader, IsReadWhereTheDecodersReadIt)
{
    const auto jpeg = pictures::jpeg (16, 8);
    const auto gif = pictures::gif (16, 8);

    // a comment segment, garbage and fill bytes before the frame header, as libjpeg skips them
    const auto jpegWithSegments = jpeg.substr (0, 2) + std::string ("\xff\xfe\x00\x06"
                                                                    "abcd"
                                                                    "xy\xff\xff",
                                                                    12)
                                  + jpeg.substr (2);
    // a comment extension before the image descriptor
    const auto colours = (std::size_t) 13 + 3 * (2u << (gif[10] & 7));
    const auto gifWithComment = gif.substr (0, colours) + std::string ("!\xfe\x03"
                                                                       "abc"
                                                                       "\x00",
                                                                       7)
                                + gif.substr (colours);

    const std::pair<const char*, std::string> readable[] = {
        { "JPEG with segments before the frame", jpegWithSegments },
        { "GIF with a comment before the image", gifWithComment },
    };

    for (const auto& [what, bytes] : readable)
    {
        SCOPED_TRACE (what);
        const auto header = PictureHeader::read (bytes.data(), bytes.size());
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->width, 16);
        EXPECT_EQ (header->height, 8);
        EXPECT_TRUE (decode (bytes).isValid());
    }

    const std::pair<const char*, std::string> unreadable[] = {
        { "JPEG with a scan before any frame", std::string ("\xff\xd8\xff\xda\x00\x02", 6) + jpeg.substr (2) },
        { "JPEG with a second SOI", std::string ("\xff\xd8\xff\xd8", 4) + jpeg.substr (2) },
        { "JPEG cut inside a segment", jpegWithSegments.substr (0, 5) },
        { "GIF without an image", gif.substr (0, colours) + ";" },
        { "PNG whose first chunk is not IHDR", std::string ("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d"
                                                            "IDAT",
                                                            16)
                                                   + std::string (13, '\x10') },
        { "too short for any", std::string ("GIF8") },
    };

    for (const auto& [what, bytes] : unreadable)
    {
        SCOPED_TRACE (what);
        EXPECT_FALSE (PictureHeader::read (bytes.data(), bytes.size()).has_value());
        EXPECT_FALSE (decode (bytes).isValid());
    }
}
} // namespace dorva::ui
