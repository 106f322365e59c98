#include "PngImage.h"

#include <algorithm>
#include <zlib.h>

namespace orlvane::vendor
{
namespace
{
    std::uint8_t toByte (float v)
    {
        return (std::uint8_t) (std::clamp (v, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    void appendBigEndian (std::string& out, std::uint32_t v)
    {
        out += (char) (v >> 24);
        out += (char) (v >> 16);
        out += (char) (v >> 8);
        out += (char) v;
    }

    void appendChunk (std::string& out, const char* type, const std::string& data)
    {
        appendBigEndian (out, (std::uint32_t) data.size());
        const std::string typed = std::string (type, 4) + data;
        out += typed;
        appendBigEndian (out, (std::uint32_t) crc32 (0, (const Bytef*) typed.data(), (uInt) typed.size()));
    }
} // namespace

PngImage::PngImage (int width, int height)
    : w (width)
    , h (height)
    , pixels ((std::size_t) (width * height * 3), 0)
{
}

void PngImage::set (int x, int y, float r, float g, float b)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;

    auto* p = pixels.data() + ((std::size_t) y * (std::size_t) w + (std::size_t) x) * 3;
    p[0] = toByte (r);
    p[1] = toByte (g);
    p[2] = toByte (b);
}

void PngImage::blend (int x, int y, float r, float g, float b, float alpha)
{
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0.0f)
        return;

    alpha = std::min (alpha, 1.0f);
    auto* p = pixels.data() + ((std::size_t) y * (std::size_t) w + (std::size_t) x) * 3;
    const float rgb[3] = { r, g, b };

    for (int i = 0; i < 3; ++i)
        p[i] = toByte ((float) p[i] / 255.0f * (1.0f - alpha) + rgb[i] * alpha);
}

std::string PngImage::encode() const
{
    std::string raw;
    raw.reserve ((std::size_t) (h * (w * 3 + 1)));

    for (int y = 0; y < h; ++y)
    {
        raw += '\0'; // filter: none
        raw.append ((const char*) pixels.data() + (std::size_t) y * (std::size_t) w * 3, (std::size_t) w * 3);
    }

    auto size = compressBound ((uLong) raw.size());
    std::string compressed (size, '\0');

    if (compress2 ((Bytef*) compressed.data(), &size, (const Bytef*) raw.data(), (uLong) raw.size(), 9) != Z_OK)
        return {};

    compressed.resize (size);

    std::string header;
    appendBigEndian (header, (std::uint32_t) w);
    appendBigEndian (header, (std::uint32_t) h);
    header += (char) 8; // bit depth
    header += (char) 2; // colour type: RGB
    header += std::string (3, '\0'); // compression, filter, interlace

    std::string png ("\x89PNG\r\n\x1a\n", 8);
    appendChunk (png, "IHDR", header);
    appendChunk (png, "IDAT", compressed);
    appendChunk (png, "IEND", {});
    return png;
}
} // namespace orlvane::vendor
