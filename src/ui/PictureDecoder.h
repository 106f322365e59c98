#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace dorva::ui
{
/** The picture in the bytes (PNG, JPEG or GIF), or an invalid image for anything else: bytes
    that are damaged, cut short, of another format, or that declare more than
    PictureHeader::largestSide a side. Every failure of the decoders comes back here as an invalid
    image; none ends the process. Safe on any thread. */
juce::Image decodePicture (const void* data, std::size_t size);
} // namespace dorva::ui
