#include "ui/PictureDecoder.h"

#include "ui/PictureHeader.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

// libpng and libjpeg report a fatal error by calling a handler that must not return; both
// handlers here jump back to a setjmp in a frame that is still running the library call. The
// functions that hold such a jump point keep only plain data of their own, so the jump skips no
// destructor; what outlives a failure is owned by their callers.

namespace dorva::ui
{
namespace
{
    /** Decoded pixels, four (PNG: RGBA) or three (JPEG: RGB) bytes each, rows one after another. */
    struct Pixels
    {
        /** Cleared pixels (calloc: a large block comes as fresh zero pages, nothing is written). */
        bool allocate (int w, int h, int channels)
        {
            width = w;
            height = h;
            stride = (std::size_t) w * (std::size_t) channels;
            bytes.reset (static_cast<juce::uint8*> (std::calloc (stride, (std::size_t) h)));
            return bytes != nullptr;
        }

        juce::uint8* row (int y) const { return bytes.get() + stride * (std::size_t) y; }

        struct Free
        {
            void operator() (juce::uint8* p) const { std::free (p); }
        };

        int width = 0, height = 0;
        std::size_t stride = 0;
        std::unique_ptr<juce::uint8, Free> bytes;
    };

    //==============================================================================
    /** libpng reads from here; a read past the end is an error like any other. */
    struct PngSource
    {
        const juce::uint8* data;
        std::size_t size;
        std::size_t position;
    };

    void pngRead (png_structp png, png_bytep out, png_size_t length)
    {
        auto* source = static_cast<PngSource*> (png_get_io_ptr (png));

        if (length > source->size - source->position)
            png_error (png, "the picture ends early");

        std::memcpy (out, source->data + source->position, length);
        source->position += length;
    }

    void pngFailed (png_structp png, png_const_charp)
    {
        // to the setjmp of png_jmpbuf in the frame that called libpng
        png_longjmp (png, 1);
    }

    void pngWarned (png_structp, png_const_charp) {}

    /** Reads the header and sets the transforms to 8-bit RGBA; the dimensions, or false. */
    bool readPngHeader (png_structp png, png_infop info, int& width, int& height, bool& alpha)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_read_info (png, info);

        const auto colourType = png_get_color_type (png, info);
        const auto bitDepth = png_get_bit_depth (png, info);
        alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

        png_set_strip_16 (png);
        png_set_packing (png);

        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb (png);

        if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8 (png);

        if (png_get_valid (png, info, PNG_INFO_tRNS) != 0)
            png_set_tRNS_to_alpha (png);

        if ((colourType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb (png);

        png_set_filler (png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling (png);
        png_read_update_info (png, info);

        width = (int) png_get_image_width (png, info);
        height = (int) png_get_image_height (png, info);
        return png_get_rowbytes (png, info) == (png_size_t) width * 4u;
    }

    bool readPngRows (png_structp png, png_infop info, png_bytepp rows)
    {
        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_read_image (png, rows);
        png_read_end (png, info);
        return true;
    }

    juce::Image toImage (const Pixels& pixels, bool alpha, int channels)
    {
        juce::Image image (alpha ? juce::Image::ARGB : juce::Image::RGB, pixels.width, pixels.height, false);
        image.getProperties()->set ("originalImageHadAlpha", alpha);
        const auto hasAlpha = image.hasAlphaChannel();
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* src = pixels.row (y);
            auto* dest = out.getLinePointer (y);

            for (int x = 0; x < pixels.width; ++x, src += channels, dest += out.pixelStride)
            {
                const auto a = channels == 4 ? src[3] : (juce::uint8) 0xff;

                if (hasAlpha)
                {
                    reinterpret_cast<juce::PixelARGB*> (dest)->setARGB (a, src[0], src[1], src[2]);
                    reinterpret_cast<juce::PixelARGB*> (dest)->premultiply();
                }
                else
                {
                    reinterpret_cast<juce::PixelRGB*> (dest)->setARGB (0xff, src[0], src[1], src[2]);
                }
            }
        }

        return image;
    }

    juce::Image decodePng (const void* data, std::size_t size)
    {
        auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarned);

        if (png == nullptr)
            return {};

        auto* info = png_create_info_struct (png);

        if (info == nullptr)
        {
            png_destroy_read_struct (&png, nullptr, nullptr);
            return {};
        }

        // libpng refuses larger images itself too, and caps what one ancillary chunk may take
        png_set_user_limits (png, PictureHeader::largestSide, PictureHeader::largestSide);
        png_set_chunk_malloc_max (png, 8u << 20);

        PngSource source { static_cast<const juce::uint8*> (data), size, 0 };
        png_set_read_fn (png, &source, pngRead);

        int width = 0, height = 0;
        bool alpha = false;
        Pixels pixels;
        std::unique_ptr<png_bytep[]> rows;
        juce::Image image;

        if (readPngHeader (png, info, width, height, alpha)
            && PictureHeader { PictureHeader::Format::png, width, height }.isWithinCap()
            && pixels.allocate (width, height, 4))
        {
            rows.reset (new (std::nothrow) png_bytep[(std::size_t) height]);

            if (rows != nullptr)
            {
                for (int y = 0; y < height; ++y)
                    rows[(std::size_t) y] = pixels.row (y);

                if (readPngRows (png, info, rows.get()))
                    image = toImage (pixels, alpha, 4);
            }
        }

        png_destroy_read_struct (&png, &info, nullptr);
        return image;
    }

    //==============================================================================
    /** libjpeg's error manager with the way back from a fatal error. */
    struct JpegErrors
    {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        bool endedEarly;
    };

    void jpegFailed (j_common_ptr info)
    {
        std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
    }

    void jpegMessage (j_common_ptr info, int level)
    {
        // libjpeg pads a picture that ends early with grey and only warns: a picture cut short
        // is a failed one here
        auto* errors = reinterpret_cast<JpegErrors*> (info->err);

        if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF)
            errors->endedEarly = true;
    }

    void jpegSilent (j_common_ptr) {}

    /** Sets up the decompressor over the bytes and reads the header; false on any error. */
    bool readJpegHeader (jpeg_decompress_struct& info, JpegErrors& errors, const void* data, std::size_t size)
    {
        if (setjmp (errors.jump) != 0)
            return false;

        jpeg_create_decompress (&info);
        // beyond the largest picture's buffers: a progressive one of 4096 × 4096 takes ≈ 100 MiB
        info.mem->max_memory_to_use = 256L << 20;
        jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);

        if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
            return false;

        info.out_color_space = JCS_RGB;
        info.scale_num = info.scale_denom = 1;
        return true;
    }

    bool startJpeg (jpeg_decompress_struct& info, JpegErrors& errors)
    {
        if (setjmp (errors.jump) != 0)
            return false;

        // a progressive picture is read whole here
        return jpeg_start_decompress (&info) == TRUE && info.output_components == 3 && ! errors.endedEarly;
    }

    bool readJpegRows (jpeg_decompress_struct& info, JpegErrors& errors, const Pixels& pixels)
    {
        if (setjmp (errors.jump) != 0)
            return false;

        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels.row ((int) info.output_scanline);

            // libjpeg goes on with grey after the end of the data: a picture cut short ends here
            if (jpeg_read_scanlines (&info, &row, 1) != 1 || errors.endedEarly)
                return false;
        }

        jpeg_finish_decompress (&info);
        return ! errors.endedEarly;
    }

    juce::Image decodeJpeg (const void* data, std::size_t size)
    {
        jpeg_decompress_struct info;
        JpegErrors errors;
        std::memset (&info, 0, sizeof (info));
        std::memset (&errors, 0, sizeof (errors));
        info.err = jpeg_std_error (&errors.manager);
        errors.manager.error_exit = jpegFailed;
        errors.manager.emit_message = jpegMessage;
        errors.manager.output_message = jpegSilent;

        Pixels pixels;
        juce::Image image;

        if (readJpegHeader (info, errors, data, size)
            && PictureHeader { PictureHeader::Format::jpeg, (int) info.image_width, (int) info.image_height }.isWithinCap()
            && startJpeg (info, errors)
            && pixels.allocate ((int) info.output_width, (int) info.output_height, 3)
            && readJpegRows (info, errors, pixels))
        {
            image = toImage (pixels, false, 3);
        }

        jpeg_destroy_decompress (&info);
        return image;
    }

    //==============================================================================
    /** The GIF's first image (JUCE's reader writes past its tables and its image on crafted
        files). Its blocks are walked as PictureHeader walks them; a picture whose image data
        ends before its last pixel or its terminator is a failed one. */
    class GifReader
    {
    public:
        GifReader (const void* d, std::size_t n)
            : data (static_cast<const juce::uint8*> (d))
            , size (n)
        {
        }

        juce::Image read()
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

    private:
        bool readPalette (int colours)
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

        bool readExtension (int& transparent)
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

        /** The next code of the LZW stream, read across its data blocks; -1 at their end. */
        int nextCode (int codeSize)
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

        /** After the end-of-information code, the rest of the data blocks up to the terminator. */
        bool skipToTerminator()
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

        juce::Image readImage (int transparent)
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

            Pixels pixels;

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

            return toImage (pixels, transparent >= 0, 4);
        }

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

    juce::Image decodeGif (const void* data, std::size_t size)
    {
        // the reader's tables are 20 KiB: not for the stack of a thread
        const auto reader = std::make_unique<GifReader> (data, size);
        return reader->read();
    }
} // namespace

juce::Image decodePicture (const void* data, std::size_t size)
{
    const auto header = PictureHeader::read (data, size);

    if (! header.has_value() || ! header->isWithinCap())
        return {};

    try
    {
        switch (header->format)
        {
            case PictureHeader::Format::png:
                return decodePng (data, size);
            case PictureHeader::Format::jpeg:
                return decodeJpeg (data, size);
            case PictureHeader::Format::gif:
                return decodeGif (data, size);
        }
    }
    catch (const std::bad_alloc&)
    {
        // a picture the memory cannot hold is a failed picture, not the end of the process
    }

    return {};
}
} // namespace dorva::ui
