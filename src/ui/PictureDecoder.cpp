#include "ui/PictureDecoder.h"

#include "ui/DecodedPixels.h"
#include "ui/GifReader.h"
#include "ui/PictureHeader.h"

#include <csetjmp>
#include <cstdio>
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
        DecodedPixels pixels;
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
                    image = pixels.toImage (alpha);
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

    bool readJpegRows (jpeg_decompress_struct& info, JpegErrors& errors, const DecodedPixels& pixels)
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

        DecodedPixels pixels;
        juce::Image image;

        if (readJpegHeader (info, errors, data, size)
            && PictureHeader { PictureHeader::Format::jpeg, (int) info.image_width, (int) info.image_height }.isWithinCap()
            && startJpeg (info, errors)
            && pixels.allocate ((int) info.output_width, (int) info.output_height, 3)
            && readJpegRows (info, errors, pixels))
        {
            image = pixels.toImage (false);
        }

        jpeg_destroy_decompress (&info);
        return image;
    }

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
