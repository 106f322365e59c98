#pragma once

#include "base/Product.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <list>

namespace dorva::ui
{
/** Keeps the costly, unchanging parts of the views' drawing (gradients, glows, blurred shadows,
    a product's artwork) as pictures, so a repaint copies them instead of drawing them again:
    a full repaint of the library has to fit in a frame. A part is drawn again only when its key
    changes; the least recently used parts are dropped beyond a fixed number. Message thread
    only. */
class DrawingCache
{
public:
    explicit DrawingCache (size_t maxEntries);

    /** Draws into area what draw draws into a picture of the area's size (its origin at the
        area's top left), from the picture kept under the key when there is one. The picture is
        made at the context's physical pixel scale, so it stays sharp. An opaque part (one that
        covers every pixel of the area) is kept without alpha, which copies faster. */
    void draw (juce::Graphics& g, const juce::String& key, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& drawPart, bool opaque = false);

    size_t size() const noexcept { return entries.size(); }

    /** The views' one cache. */
    static DrawingCache& shared();

private:
    struct Entry
    {
        juce::String key;
        juce::Image image;
    };

    const size_t maxEntries;
    std::list<Entry> entries; // most recently used first
};

/** The key of a product's artwork as drawProductArtwork draws it: what it is made of (colour,
    initials or picture) and its corners. */
juce::String artworkKey (const Product& product, const juce::Image& picture, bool topCornersOnly);
} // namespace dorva::ui
