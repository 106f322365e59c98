#include "kit/Icons.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using orlvane::ui::drawIcon;
using orlvane::ui::Icon;
using orlvane::ui::iconPath;

juce::Image drawn (Icon id, juce::Rectangle<float> area, int size = 48)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawIcon (g, id, area, juce::Colours::white, 1.7f);
    return image;
}

TEST (Icons, EveryIdHasADrawingInsideTheGrid)
{
    for (int i = (int) Icon::first; i <= (int) Icon::last; ++i)
    {
        const auto id = (int) i;
        const auto path = iconPath ((Icon) i, { 0.0f, 0.0f, 24.0f, 24.0f });
        ASSERT_FALSE (path.isEmpty()) << id;

        const auto bounds = path.getBounds();
        EXPECT_GE (bounds.getX(), 1.0f) << id;
        EXPECT_GE (bounds.getY(), 1.0f) << id;
        EXPECT_LE (bounds.getRight(), 23.0f) << id;
        EXPECT_LE (bounds.getBottom(), 23.0f) << id;
        EXPECT_GT (juce::jmax (bounds.getWidth(), bounds.getHeight()), 4.0f) << id;
    }
}

TEST (Icons, NoIconAndUnknownIdsDrawNothing)
{
    for (int id : { (int) Icon::none, -1, (int) Icon::last + 1, 1000 })
    {
        EXPECT_TRUE (iconPath ((Icon) id, { 0.0f, 0.0f, 24.0f, 24.0f }).isEmpty()) << id;
        EXPECT_TRUE (orlvane::ui::test::paintedBounds (drawn ((Icon) id, { 0.0f, 0.0f, 48.0f, 48.0f })).isEmpty()) << id;
    }
}

TEST (Icons, ScaleIntoTheArea)
{
    // the folder's outline spans x 3.5..20.5 and y 5.5..18.5 on the grid
    const auto bounds = iconPath (Icon::folder, { 100.0f, 50.0f, 48.0f, 24.0f }).getBounds();
    EXPECT_NEAR (bounds.getX(), 100.0f + 3.5f * 2.0f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 100.0f + 20.5f * 2.0f, 0.01f);
    EXPECT_NEAR (bounds.getY(), 50.0f + 5.5f, 0.01f);
    EXPECT_NEAR (bounds.getBottom(), 50.0f + 18.5f, 0.01f);
}

TEST (Icons, FilledIconsAreSolidAndLineIconsAreOutlines)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 48.0f, 48.0f);

    for (auto id : { Icon::play, Icon::starFilled, Icon::dot })
    {
        const auto image = drawn (id, area);
        const auto centre = orlvane::ui::test::paintedBounds (image).getCentre();
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y).getAlpha(), 255) << (int) id;
    }

    // icons in a ring: filled, the space between ring and sign would be covered
    for (auto id : { Icon::updates, Icon::installed, Icon::notice, Icon::error, Icon::help, Icon::clock })
        EXPECT_EQ (drawn (id, area).getPixelAt (11, 24).getAlpha(), 0) << (int) id;
}

TEST (Icons, StrokeWidthFollowsTheAreaWidth)
{
    // a vertical line of the download icon at x 12: stroke 1.7 x 40 / 20 = 3.4 pixels wide
    const auto image = drawn (Icon::download, { 0.0f, 0.0f, 40.0f, 40.0f });
    int opaque = 0;
    for (int x = 0; x < 40; ++x)
        opaque += image.getPixelAt (x, 12).getAlpha() > 200 ? 1 : 0;

    EXPECT_GE (opaque, 2);
    EXPECT_LE (opaque, 4);
}
} // namespace
