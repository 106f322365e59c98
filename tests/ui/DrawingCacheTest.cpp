// The cache of drawn parts: a part is drawn once per key and size and then copied, the copy is
// the same picture as drawing it directly, and the least recently used parts go first. Both
// presets.

#include "ui/DrawingCache.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    /** A part that is not the same everywhere: a gradient and a rounded outline. */
    void drawPart (juce::Graphics& g, float w, float h)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::orange, 0.0f, juce::Colours::darkblue, h));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 9.0f, 1.0f);
    }

    juce::Image canvas()
    {
        juce::Image image (juce::Image::ARGB, 120, 80, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff07090c));
        return image;
    }

    /** The same picture, but for the rounding of a layer's edge pixels composited once more. */
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        const auto near = [] (juce::uint8 p, juce::uint8 q)
        { return std::abs ((int) p - (int) q) <= 2; };

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

                if (! near (p.getRed(), q.getRed()) || ! near (p.getGreen(), q.getGreen()) || ! near (p.getBlue(), q.getBlue()) || ! near (p.getAlpha(), q.getAlpha()))
                    return false;
            }
        }

        return true;
    }
} // namespace

TEST (DrawingCache, APartIsDrawnOncePerKeyAndSizeAndCopiedAsItWasDrawn)
{
    DrawingCache cache (8);
    int drawn = 0;
    const auto drawWith = [&] (juce::Image& target, const juce::String& key, juce::Rectangle<int> area)
    {
        juce::Graphics g (target);
        cache.draw (g, key, area, [&] (juce::Graphics& part)
                    { ++drawn; drawPart (part, (float) area.getWidth(), (float) area.getHeight()); });
    };

    auto direct = canvas();
    {
        juce::Graphics g (direct);
        g.setOrigin (10, 12);
        drawPart (g, 60.0f, 40.0f);
    }

    auto first = canvas(), second = canvas();
    drawWith (first, "panel", { 10, 12, 60, 40 });
    drawWith (second, "panel", { 10, 12, 60, 40 });
    EXPECT_EQ (drawn, 1) << "the second time it is a copy";
    EXPECT_TRUE (samePixels (first, direct));
    EXPECT_TRUE (samePixels (second, direct));

    // elsewhere it is the same part; another size or key is another part
    auto moved = canvas();
    drawWith (moved, "panel", { 30, 20, 60, 40 });
    EXPECT_EQ (drawn, 1);
    drawWith (moved, "panel", { 10, 12, 61, 40 });
    drawWith (moved, "another", { 10, 12, 60, 40 });
    EXPECT_EQ (drawn, 3);
    EXPECT_EQ (cache.size(), 3u);

    // a context with a lower opacity set still gets the part as it was drawn
    auto faded = canvas();
    {
        juce::Graphics g (faded);
        g.setOpacity (0.2f);
        cache.draw (g, "panel", { 10, 12, 60, 40 }, [&] (juce::Graphics&)
                    { ++drawn; });
    }
    EXPECT_EQ (drawn, 3);
    EXPECT_TRUE (samePixels (faded, direct));

    // nothing is drawn into an empty area, and it keeps nothing
    drawWith (moved, "empty", { 10, 12, 0, 40 });
    EXPECT_EQ (drawn, 3);
    EXPECT_EQ (cache.size(), 3u);
}

TEST (DrawingCache, TheLeastRecentlyUsedPartGoesFirst)
{
    DrawingCache cache (2);
    juce::StringArray drawn;
    auto target = canvas();
    juce::Graphics g (target);

    const auto use = [&] (const juce::String& key)
    {
        cache.draw (g, key, { 0, 0, 10, 10 }, [&] (juce::Graphics&)
                    { drawn.add (key); });
    };

    use ("a");
    use ("b");
    use ("a"); // a is the most recent now
    use ("c"); // b goes
    use ("a");
    use ("b");
    EXPECT_EQ (drawn, juce::StringArray ({ "a", "b", "c", "b" }));
    EXPECT_EQ (cache.size(), 2u);
}

TEST (DrawingCache, AnOpaquePartIsCopiedLikeTheOthers)
{
    DrawingCache cache (4);
    auto direct = canvas(), cached = canvas();
    const auto fill = [] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::black, 0.0f, juce::Colours::teal, 50.0f));
        g.fillAll();
    };

    {
        juce::Graphics g (direct);
        g.reduceClipRegion (5, 5, 50, 30);
        g.setOrigin (5, 5);
        fill (g);
    }

    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics g (cached);
        cache.draw (g, "backdrop", { 5, 5, 50, 30 }, fill, true);
    }

    EXPECT_TRUE (samePixels (cached, direct));
    EXPECT_EQ (cache.size(), 1u);
}
} // namespace dorva::ui
