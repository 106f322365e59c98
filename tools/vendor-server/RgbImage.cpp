#include "RgbImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <zlib.h>

// after <cstdio>: the library's header needs FILE and size_t declared
#include <jpeglib.h>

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

    void appendLittleEndian16 (std::string& out, int v)
    {
        out += (char) (v & 0xff);
        out += (char) ((v >> 8) & 0xff);
    }

    // libjpeg reports a fatal error through error_exit, which must not return: back to the
    // encoder's setjmp instead of the library's default exit()
    struct JpegErrors
    {
        jpeg_error_mgr manager;
        std::jmp_buf back;
    };

    [[noreturn]] void leaveJpeg (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->back, 1);
    }

    /** Only plain C objects live between setjmp and longjmp here. */
    bool compressJpeg (const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size)
    {
        jpeg_compress_struct info;
        JpegErrors errors;
        info.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = leaveJpeg;

        if (setjmp (errors.back) != 0)
        {
            jpeg_destroy_compress (&info);
            return false;
        }

        jpeg_create_compress (&info);
        jpeg_mem_dest (&info, out, size);
        info.image_width = (JDIMENSION) width;
        info.image_height = (JDIMENSION) height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults (&info);
        jpeg_set_quality (&info, quality, TRUE);
        jpeg_start_compress (&info, TRUE);

        while (info.next_scanline < info.image_height)
        {
            auto* row = const_cast<JSAMPLE*> (rgb + (std::size_t) info.next_scanline * (std::size_t) width * 3);
            jpeg_write_scanlines (&info, &row, 1);
        }

        jpeg_finish_compress (&info);
        jpeg_destroy_compress (&info);
        return true;
    }

    /** Codes of growing width, least significant bit first, as GIF packs them. */
    class CodeWriter
    {
    public:
        void write (int code, int width)
        {
            bits |= (std::uint32_t) code << count;
            count += width;

            while (count >= 8)
            {
                bytes += (char) (bits & 0xff);
                bits >>= 8;
                count -= 8;
            }
        }

        std::string finish()
        {
            if (count > 0)
                bytes += (char) (bits & 0xff);

            return bytes;
        }

    private:
        std::string bytes;
        std::uint32_t bits = 0;
        int count = 0;
    };

    /** GIF's LZW over 8-bit indices: codes from 9 bits up to 12, a clear code when the table is full. */
    std::string lzw (const std::vector<std::uint8_t>& indices)
    {
        constexpr int clearCode = 256, endCode = 257, maxCode = 4095;
        CodeWriter out;
        std::unordered_map<std::uint32_t, int> table; // (prefix code << 8 | next index) -> code
        int width = 9, next = endCode + 1;
        out.write (clearCode, width);

        if (indices.empty())
        {
            out.write (endCode, width);
            return out.finish();
        }

        int prefix = indices.front();

        for (std::size_t i = 1; i < indices.size(); ++i)
        {
            const auto key = (std::uint32_t) prefix << 8 | indices[i];

            if (const auto found = table.find (key); found != table.end())
            {
                prefix = found->second;
                continue;
            }

            out.write (prefix, width);
            table[key] = next;

            // the decoder reads the next code one bit wider once the new code needs it
            if (next >= (1 << width))
                ++width;

            if (next == maxCode)
            {
                out.write (clearCode, width);
                table.clear();
                width = 9;
                next = endCode + 1;
            }
            else
            {
                ++next;
            }

            prefix = indices[i];
        }

        out.write (prefix, width);
        out.write (endCode, width);
        return out.finish();
    }
} // namespace

RgbImage::RgbImage (int width, int height)
    : w (width)
    , h (height)
    , pixels ((std::size_t) (width * height * 3), 0)
{
}

void RgbImage::set (int x, int y, float r, float g, float b)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;

    auto* p = pixels.data() + ((std::size_t) y * (std::size_t) w + (std::size_t) x) * 3;
    p[0] = toByte (r);
    p[1] = toByte (g);
    p[2] = toByte (b);
}

void RgbImage::blend (int x, int y, float r, float g, float b, float alpha)
{
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0.0f)
        return;

    alpha = std::min (alpha, 1.0f);
    auto* p = pixels.data() + ((std::size_t) y * (std::size_t) w + (std::size_t) x) * 3;
    const float rgb[3] = { r, g, b };

    for (int i = 0; i < 3; ++i)
        p[i] = toByte ((float) p[i] / 255.0f * (1.0f - alpha) + rgb[i] * alpha);
}

std::string RgbImage::encodePng() const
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

std::string RgbImage::encodeJpeg (int quality) const
{
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string jpeg;

    if (compressJpeg (pixels.data(), w, h, std::clamp (quality, 1, 100), &buffer, &size) && buffer != nullptr)
        jpeg.assign ((const char*) buffer, (std::size_t) size);

    std::free (buffer);
    return jpeg;
}

std::string RgbImage::encodeGif (const Palette& palette) const
{
    if (palette.size() < 2 || palette.size() > 256)
        return {};

    // the nearest palette colour of each colour, found once per colour
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    std::vector<std::uint8_t> indices;
    indices.reserve ((std::size_t) w * (std::size_t) h);

    for (std::size_t i = 0; i < pixels.size(); i += 3)
    {
        const auto colour = (std::uint32_t) pixels[i] << 16 | (std::uint32_t) pixels[i + 1] << 8 | pixels[i + 2];
        auto found = nearest.find (colour);

        if (found == nearest.end())
        {
            std::size_t best = 0;
            int bestDistance = 1 << 30;

            for (std::size_t p = 0; p < palette.size(); ++p)
            {
                int distance = 0;

                for (std::size_t c = 0; c < 3; ++c)
                {
                    const int d = (int) palette[p][c] - (int) pixels[i + c];
                    distance += d * d;
                }

                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = p;
                }
            }

            found = nearest.emplace (colour, (std::uint8_t) best).first;
        }

        indices.push_back (found->second);
    }

    std::string gif = "GIF89a";
    appendLittleEndian16 (gif, w);
    appendLittleEndian16 (gif, h);
    gif += (char) 0xf7; // a global table of 256 colours, 8 bits a channel
    gif += '\0'; // background colour
    gif += '\0'; // square pixels

    for (std::size_t p = 0; p < 256; ++p)
        for (int c = 0; c < 3; ++c)
            gif += (char) (p < palette.size() ? palette[p][(std::size_t) c] : 0);

    gif += ',';
    appendLittleEndian16 (gif, 0);
    appendLittleEndian16 (gif, 0);
    appendLittleEndian16 (gif, w);
    appendLittleEndian16 (gif, h);
    gif += '\0'; // no local table, not interlaced
    gif += (char) 8; // the codes' starting width less one

    const auto data = lzw (indices);

    for (std::size_t start = 0; start < data.size(); start += 255)
    {
        const auto length = std::min<std::size_t> (255, data.size() - start);
        gif += (char) length;
        gif.append (data, start, length);
    }

    gif += '\0';
    gif += ';';
    return gif;
}
} // namespace orlvane::vendor
