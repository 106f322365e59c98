#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace dorva::ui
{
/** What a picture's bytes declare about themselves before any of them is decoded: the format and
    the dimensions the decoder would allocate for. Read the way the decoders read, so a picture
    that gets past the cap here cannot allocate more there. */
class PictureHeader
{
public:
    enum class Format
    {
        png,
        jpeg,
        gif
    };

    /** The header of PNG (IHDR), JPEG (the first frame header before the scan) or GIF (the logical
        screen and the first image descriptor, the larger of each side); nothing for bytes that
        are none of these or end before their dimensions. */
    static std::optional<PictureHeader> read (const void* data, std::size_t size);

    /** Artwork is a few hundred pixels a side: 4096 × 4096 (16 megapixels, 64 MiB decoded) is far
        beyond any of it and still cheap to refuse. */
    static constexpr int largestSide = 4096;
    static constexpr juce::int64 largestArea = (juce::int64) largestSide * largestSide;

    /** Both sides at least 1 and at most largestSide, the area at most largestArea. */
    bool isWithinCap() const;

    Format format;
    int width;
    int height;
};
} // namespace dorva::ui
