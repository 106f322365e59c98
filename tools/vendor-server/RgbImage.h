#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orlvane::vendor
{
/** An 8-bit RGB picture that can be written as PNG, JPEG or GIF. */
class RgbImage
{
public:
    RgbImage (int width, int height);

    int width() const { return w; }
    int height() const { return h; }

    void set (int x, int y, float r, float g, float b); // components 0 to 1
    void blend (int x, int y, float r, float g, float b, float alpha);

    /** The PNG file's bytes (one IDAT chunk, no filtering). Empty when compression failed. */
    std::string encodePng() const;

    /** A baseline JPEG file at the quality (1 to 100). Empty when the encoder failed. */
    std::string encodeJpeg (int quality) const;

    using Palette = std::vector<std::array<std::uint8_t, 3>>;

    /** A GIF89a file whose every pixel is the nearest of the palette's colours (at most 256,
        at least 2). Empty for a palette of another size. */
    std::string encodeGif (const Palette& palette) const;

private:
    int w, h;
    std::vector<std::uint8_t> pixels;
};
} // namespace orlvane::vendor
