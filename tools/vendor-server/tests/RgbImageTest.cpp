// The server's picture encoders, read back by JUCE's decoders (the ones the program uses).

#include "../RgbImage.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <random>

using namespace orlvane::vendor;

namespace
{
juce::Image decode (const std::string& bytes)
{
    return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
}

/** The largest and the mean difference of any channel between the picture and what was drawn. */
std::pair<int, double> differences (const juce::Image& image, const std::vector<std::array<std::uint8_t, 3>>& drawn, int width)
{
    int largest = 0;
    double sum = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto& want = drawn[(std::size_t) (y * width + x)];
            const int got[3] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };

            for (int c = 0; c < 3; ++c)
            {
                const int d = std::abs (got[c] - (int) want[(std::size_t) c]);
                largest = std::max (largest, d);
                sum += d;
            }
        }
    }

    return { largest, sum / (3.0 * image.getWidth() * image.getHeight()) };
}

struct Drawing
{
    RgbImage image;
    std::vector<std::array<std::uint8_t, 3>> pixels;
};

/** A picture whose pixels are palette colours: smooth runs (long strings for the compressor) on
    top, noise (a table that fills up and is cleared many times) below. */
Drawing paletteDrawing (int width, int height, const RgbImage::Palette& palette)
{
    Drawing d { RgbImage (width, height), {} };
    std::mt19937 random (7);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto index = y < height / 3 ? (std::size_t) ((x / 9 + y / 5) % (int) palette.size()) : (std::size_t) (random() % palette.size());
            const auto& colour = palette[index];
            d.image.set (x, y, colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f);
            d.pixels.push_back (colour);
        }
    }

    return d;
}

RgbImage::Palette spreadPalette (std::size_t size)
{
    RgbImage::Palette palette;

    for (std::size_t i = 0; i < size; ++i)
        palette.push_back ({ (std::uint8_t) (i * 37 % 256), (std::uint8_t) (i * 101 % 256), (std::uint8_t) (255 - i * 13 % 256) });

    return palette;
}
} // namespace

TEST (RgbImage, EveryFormatDecodesToWhatWasDrawn)
{
    constexpr int width = 301, height = 203;
    const auto palette = spreadPalette (256);
    const auto drawing = paletteDrawing (width, height, palette);

    struct Case
    {
        const char* format;
        std::string bytes;
        std::string signature;
        int largest;
        double mean;
    };

    const Case cases[] = {
        { "PNG", drawing.image.encodePng(), std::string ("\x89PNG\r\n\x1a\n", 8), 0, 0.0 },
        { "GIF", drawing.image.encodeGif (palette), "GIF89a", 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        ASSERT_EQ (c.bytes.substr (0, c.signature.size()), c.signature);
        const auto image = decode (c.bytes);
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), width);
        ASSERT_EQ (image.getHeight(), height);
        const auto [largest, mean] = differences (image, drawing.pixels, width);
        EXPECT_LE (largest, c.largest);
        EXPECT_LE (mean, c.mean);
    }
}

TEST (RgbImage, AGifTakesTheNearestPaletteColourAndAJpegStaysClose)
{
    // a smooth wash, as the demo pictures are: a JPEG keeps it closely
    constexpr int width = 160, height = 90;
    RgbImage image (width, height);
    std::vector<std::array<std::uint8_t, 3>> drawn;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const float r = (float) x / width, g = (float) y / height, b = 0.5f;
            image.set (x, y, r, g, b);
            drawn.push_back ({ (std::uint8_t) (r * 255.0f + 0.5f), (std::uint8_t) (g * 255.0f + 0.5f), (std::uint8_t) (b * 255.0f + 0.5f) });
        }
    }

    const auto jpeg = image.encodeJpeg (88);
    ASSERT_EQ (jpeg.substr (0, 3), "\xff\xd8\xff");
    const auto decodedJpeg = decode (jpeg);
    ASSERT_TRUE (decodedJpeg.isValid());
    EXPECT_LT (differences (decodedJpeg, drawn, width).second, 3.0);

    // two colours only: every pixel becomes the nearer one
    const RgbImage::Palette blackAndWhite { { 0, 0, 0 }, { 255, 255, 255 } };
    const auto gif = decode (image.encodeGif (blackAndWhite));
    ASSERT_TRUE (gif.isValid());

    for (const auto& [x, y] : std::vector<std::pair<int, int>> { { 0, 0 }, { 159, 89 }, { 10, 80 }, { 150, 5 } })
    {
        const auto& d = drawn[(std::size_t) (y * width + x)];
        const bool white = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > (255 - d[0]) * (255 - d[0]) + (255 - d[1]) * (255 - d[1]) + (255 - d[2]) * (255 - d[2]);
        EXPECT_EQ (gif.getPixelAt (x, y).getRed(), white ? 255 : 0) << x << "," << y;
    }

    EXPECT_TRUE (image.encodeGif ({ { 1, 2, 3 } }).empty()) << "one colour is not a palette";
    EXPECT_TRUE (image.encodeGif (spreadPalette (257)).empty());
}
