#include "ui/DrawingCache.h"

namespace dorva::ui
{
DrawingCache::DrawingCache (size_t maxEntriesToKeep)
    : maxEntries (juce::jmax ((size_t) 1, maxEntriesToKeep))
{
}

DrawingCache& DrawingCache::shared()
{
    // a full grid's cards on a large screen, their shadow and panels, and both pages' backdrops
    static DrawingCache cache (48);
    return cache;
}

void DrawingCache::draw (juce::Graphics& g, const juce::String& key, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& drawPart, bool opaque)
{
    if (area.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto fullKey = key + (opaque ? "|opaque|" : "|") + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "@" + juce::String (scale, 3);

    auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e)
                               { return e.key == fullKey; });

    if (found != entries.end())
    {
        entries.splice (entries.begin(), entries, found);
    }
    else
    {
        juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::roundToInt (area.getWidth() * scale), juce::roundToInt (area.getHeight() * scale), true);
        {
            juce::Graphics part (image);
            part.addTransform (juce::AffineTransform::scale (scale));
            drawPart (part);
        }

        entries.push_front ({ fullKey, image });

        while (entries.size() > maxEntries)
            entries.pop_back();
    }

    const auto& image = entries.front().image;
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);

    if (scale == 1.0f)
        g.drawImageAt (image, area.getX(), area.getY());
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale).translated ((float) area.getX(), (float) area.getY()));
}

juce::String artworkKey (const Product& product, const juce::Image& picture, bool topCornersOnly)
{
    // a picture, once had, stays the same for the process
    return "artwork|" + juce::String::toHexString ((int) product.accent) + "|" + (topCornersOnly ? "top|" : "all|")
           + (picture.isValid() ? "picture|" + product.image : "initials|" + product.name);
}
} // namespace dorva::ui
