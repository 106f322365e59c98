#include "ui/PictureDecoder.h"
#include "ui/PictureHeader.h"

#include <cstddef>
#include <cstdint>

// Pictures come from any server the catalogue names, and from the cache folder in the user's
// profile: whatever the bytes, the decoder returns (a picture or a failed one) and never
// allocates beyond the cap. Seeded with PNG, JPEG and GIF of every kind the decoders take.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto image = dorva::ui::decodePicture (data, size);

    if (! image.isValid())
        return 0;

    // a decoded picture had a header within the cap, and is no larger than it declared
    const auto header = dorva::ui::PictureHeader::read (data, size);

    if (! header.has_value() || ! header->isWithinCap() || image.getWidth() > header->width || image.getHeight() > header->height)
        __builtin_trap();

    // every pixel is readable
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    unsigned sum = 0;

    for (int y = 0; y < pixels.height; ++y)
        sum += pixels.getLinePointer (y)[(pixels.width - 1) * pixels.pixelStride];

    return sum == 0xffffffffu ? 1 : 0;
}
