#include "PictureSamples.h"

#include "RgbImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace dorva::test::pictures
{
namespace
{
    /** The wash's component of a pixel, 0 to 255. */
    unsigned char wash (int x, int y, int width, int height, int channel)
    {
        if (x < 4 && y < 4)
            return channel == 0 ? 255 : 0;

        const auto fx = width > 1 ? x * 255 / (width - 1) : 0, fy = height > 1 ? y * 255 / (height - 1) : 0;
        return (unsigned char) (channel == 0 ? fx : channel == 1 ? fy
                                                                 : 255 - (fx + fy) / 2);
    }

    void appendBytes (png_structp png, png_bytep data, png_size_t length)
    {
        static_cast<std::string*> (png_get_io_ptr (png))->append (reinterpret_cast<const char*> (data), length);
    }

    void noFlush (png_structp) {}
} // namespace

std::string png (int width, int height, PngKind kind, bool interlaced)
{
    std::string out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);

    if (setjmp (png_jmpbuf (png)) != 0)
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }

    png_set_write_fn (png, &out, appendBytes, noFlush);

    const int colourType[] = { PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_PALETTE };
    const int bitDepth[] = { 8, 8, 16, 8, 4 };
    const int bytesPerPixel[] = { 3, 4, 2, 2, 1 };
    const auto k = (int) kind;
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, bitDepth[k], colourType[k], interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    if (kind == PngKind::palette4Transparent)
    {
        png_color palette[16];

        for (int i = 0; i < 16; ++i)
            palette[i] = { (png_byte) (i * 17), (png_byte) (255 - i * 17), (png_byte) (i * 8) };

        png_set_PLTE (png, info, palette, 16);
        png_byte alpha[] = { 0 };
        png_set_tRNS (png, info, alpha, 1, nullptr);
    }

    png_write_info (png, info);
    std::vector<png_byte> rows ((std::size_t) height * (std::size_t) width * (std::size_t) bytesPerPixel[k]);
    std::vector<png_bytep> rowPointers ((std::size_t) height);

    for (int y = 0; y < height; ++y)
    {
        auto* row = rows.data() + (std::size_t) y * (std::size_t) width * (std::size_t) bytesPerPixel[k];
        rowPointers[(std::size_t) y] = row;

        for (int x = 0; x < width; ++x)
        {
            const auto r = wash (x, y, width, height, 0), g = wash (x, y, width, height, 1), b = wash (x, y, width, height, 2);

            switch (kind)
            {
                case PngKind::rgb8:
                    row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
                    break;
                case PngKind::rgba8:
                    row[x * 4] = r, row[x * 4 + 1] = g, row[x * 4 + 2] = b, row[x * 4 + 3] = (png_byte) (x % 2 == 0 ? 255 : 128);
                    break;
                case PngKind::grey16:
                    row[x * 2] = g, row[x * 2 + 1] = r;
                    break;
                case PngKind::greyAlpha8:
                    row[x * 2] = g, row[x * 2 + 1] = (png_byte) (y % 2 == 0 ? 255 : 64);
                    break;
                case PngKind::palette4Transparent:
                    // two pixels a byte, high nibble first
                    if (x % 2 == 0)
                        row[x / 2] = 0;
                    row[x / 2] |= (png_byte) (((x + y) % 16) << (x % 2 == 0 ? 4 : 0));
                    break;
            }
        }
    }

    png_write_image (png, rowPointers.data());
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return out;
}

std::string jpeg (int width, int height, bool progressive, bool grey)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error (&errors);
    jpeg_create_compress (&info);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&info, &buffer, &size);
    info.image_width = (JDIMENSION) width;
    info.image_height = (JDIMENSION) height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults (&info);
    jpeg_set_quality (&info, 85, TRUE);

    if (progressive)
        jpeg_simple_progression (&info);

    jpeg_start_compress (&info, TRUE);
    std::vector<unsigned char> row ((std::size_t) width * (grey ? 1u : 3u));

    while (info.next_scanline < info.image_height)
    {
        const auto y = (int) info.next_scanline;

        for (int x = 0; x < width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[(std::size_t) (x * info.input_components + c)] = wash (x, y, width, height, grey ? 1 : c);

        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&info, rows, 1);
    }

    jpeg_finish_compress (&info);
    std::string out (reinterpret_cast<const char*> (buffer), size);
    jpeg_destroy_compress (&info);
    std::free (buffer);
    return out;
}

std::string gif (int width, int height)
{
    orlvane::vendor::RgbImage image (width, height);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set (x, y, wash (x, y, width, height, 0) / 255.0f, wash (x, y, width, height, 1) / 255.0f, wash (x, y, width, height, 2) / 255.0f);

    return image.encodeGif ({ { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 128, 128, 128 } });
}

unsigned long crc32 (const std::string& bytes, std::size_t from, std::size_t length)
{
    unsigned long crc = 0xffffffffUL;

    for (auto i = from; i < from + length; ++i)
    {
        crc ^= (unsigned char) bytes[i];

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320UL & (0UL - (crc & 1)));
    }

    return crc ^ 0xffffffffUL;
}

std::string withPngSize (std::string png, unsigned width, unsigned height)
{
    const auto put = [&png] (std::size_t at, unsigned long value)
    {
        for (int i = 0; i < 4; ++i)
            png[at + (std::size_t) i] = (char) ((value >> (24 - 8 * i)) & 0xff);
    };

    // the signature (8), IHDR's length (4) and type (4), then its width and height
    put (16, width);
    put (20, height);
    put (29, crc32 (png, 12, 17));
    return png;
}
} // namespace dorva::test::pictures
