#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace dorva::ui
{
/** The pixels a picture reader decodes into: four (RGBA) or three (RGB) bytes each, rows one after
    another, turned into a juce::Image once the reader has them all. */
struct DecodedPixels
{
    /** Cleared pixels (calloc: a large block comes as fresh zero pages, nothing is written). */
    bool allocate (int w, int h, int channelCount);

    juce::uint8* row (int y) const { return bytes.get() + stride * (std::size_t) y; }

    /** The image of the pixels; with alpha, the fourth byte of each is its opacity. */
    juce::Image toImage (bool alpha) const;

    struct Free
    {
        void operator() (juce::uint8* p) const { std::free (p); }
    };

    int width = 0, height = 0, channels = 0;
    std::size_t stride = 0;
    std::unique_ptr<juce::uint8, Free> bytes;
};
} // namespace dorva::ui
