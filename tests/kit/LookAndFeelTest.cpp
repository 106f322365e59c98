#include "kit/LookAndFeel.h"
#include "kit/Fonts.h"
#include "l10n/Translations.h"

#include <gtest/gtest.h>

namespace
{
class TooltipBounds : public ::testing::Test
{
protected:
    juce::Rectangle<int> place (const juce::String& tip, juce::Point<int> mouse)
    {
        return lookAndFeel.getTooltipBounds (tip, mouse, parent);
    }

    orlvane::ui::LookAndFeel lookAndFeel;
    juce::Rectangle<int> parent { 1920, 0, 1000, 800 }; // a second screen, to the right of the first
};

TEST_F (TooltipBounds, SitsRightOfAndBelowThePointerInTheUpperLeft)
{
    const auto box = place ("Refresh", { 2020, 100 });
    EXPECT_EQ (box.getPosition(), juce::Point<int> (2044, 106));
    EXPECT_NEAR (box.getWidth(), orlvane::ui::font (13.0f, 500).getStringWidthFloat ("Refresh") + 22.0f, 1.0f);
    EXPECT_GE (box.getHeight(), 14 + 13);
}

TEST_F (TooltipBounds, FlipsNearTheRightAndBottomEdgesAndStaysInside)
{
    const juce::String tip ("Check for updates");
    const auto size = place (tip, { 2020, 100 }).getWidth();

    struct Case
    {
        juce::Point<int> mouse;
        bool left, above;
    };

    for (const auto& c : { Case { { 2910, 100 }, true, false },
                           Case { { 2020, 795 }, false, true },
                           Case { { 2919, 799 }, true, true },
                           Case { { 1920, 0 }, false, false } })
    {
        const auto box = place (tip, c.mouse);
        EXPECT_TRUE (parent.contains (box)) << c.mouse.toString() << " " << box.toString();
        EXPECT_EQ (box.getWidth(), size);

        if (c.left)
            EXPECT_EQ (box.getRight(), c.mouse.x - 12) << c.mouse.toString();
        else
            EXPECT_EQ (box.getX(), c.mouse.x + 24) << c.mouse.toString();

        if (c.above)
            EXPECT_EQ (box.getBottom(), c.mouse.y - 6) << c.mouse.toString();
        else
            EXPECT_EQ (box.getY(), c.mouse.y + 6) << c.mouse.toString();
    }
}

TEST_F (TooltipBounds, ALongLineWrapsAt420)
{
    const auto word = juce::String ("installation ");
    const auto oneLine = place (word, { 2020, 100 }).getHeight();
    const auto box = place (juce::String::repeatedString (word, 30).trim(), { 2020, 100 });

    EXPECT_EQ (box.getWidth(), 440);
    EXPECT_GT (box.getHeight(), (oneLine - 14) * 5 + 14);
}

TEST_F (TooltipBounds, MeasuresTheWidestOfSeveralLines)
{
    const auto single = place ("Orlvane Audio Manager is up to date", { 2020, 100 });
    const auto two = place ("Short\nOrlvane Audio Manager is up to date", { 2020, 100 });
    EXPECT_EQ (two.getWidth(), single.getWidth());
    EXPECT_GT (two.getHeight(), single.getHeight());
}

TEST_F (TooltipBounds, ShrinksToASmallParent)
{
    parent = { 10, 20, 200, 30 };
    const auto box = place (juce::String::repeatedString ("word ", 100), { 100, 30 });
    EXPECT_EQ (box, parent);
}

TEST (LookAndFeelFonts, DefaultFontsAreInterMedium)
{
    orlvane::ui::LookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), orlvane::ui::interTypeface (500));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (20.0f, juce::Font::bold)), orlvane::ui::interTypeface (500));
    EXPECT_NE (lookAndFeel.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, 0)),
               orlvane::ui::interTypeface (500));
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefacePtr(), orlvane::ui::interTypeface (500));
}

// A popup menu is as wide as its widest item's ideal width, with the border on both sides, and
// every item of the column gets that width (JUCE's PopupMenu). Each item is drawn at that width
// and at a far larger one: when the text fits, the two look the same up to the item's edge;
// when it is cut short (an ellipsis), they do not.
class PopupMenuItems : public ::testing::Test
{
protected:
    void TearDown() override { dorva::setLanguage ("en"); }

    int columnWidth (const juce::StringArray& texts)
    {
        const juce::PopupMenu::Options options;
        auto width = options.getStandardItemHeight();

        for (const auto& text : texts)
        {
            int w = 0, h = 0;
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions (text, false, options.getStandardItemHeight(), w, h, options);
            width = juce::jmax (width, w);
            height = h;
        }

        return width + 2 * lookAndFeel.getPopupMenuBorderSizeWithOptions (options);
    }

    juce::Image drawItem (const juce::String& text, int width, int imageWidth)
    {
        juce::Image image (juce::Image::RGB, imageWidth, height, true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, width, height }, false, true, false, false, false, text, {}, nullptr, nullptr);
        return image;
    }

    bool looksTheSame (const juce::Image& a, const juce::Image& b, int width)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < width; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    orlvane::ui::LookAndFeel lookAndFeel;
    int height = 0;
};

TEST_F (PopupMenuItems, EveryTrayMenuTextFitsTheWidthTheMenuGivesIt)
{
    for (const auto* language : { "en", "pl" })
    {
        dorva::setLanguage (language);
        const juce::StringArray texts { dorva::tr ("Open Orlvane Audio Manager"),
                                        dorva::tr ("Check for updates"),
                                        dorva::tr ("Quit Orlvane Audio Manager") };
        const auto width = columnWidth (texts);
        ASSERT_GT (height, 0);

        for (const auto& text : texts)
        {
            const auto given = drawItem (text, width, width + 400);
            const auto unlimited = drawItem (text, width + 400, width + 400);
            EXPECT_TRUE (looksTheSame (given, unlimited, width)) << language << ": \"" << text << "\" is cut short in a menu " << width << " wide";
        }
    }
}

TEST_F (PopupMenuItems, AnItemNarrowerThanItsTextIsCutShort)
{
    // the comparison above sees a cut: the longest text in half its width
    const juce::String text ("Quit Orlvane Audio Manager");
    const auto width = columnWidth ({ text }) / 2;
    EXPECT_FALSE (looksTheSame (drawItem (text, width, width + 400), drawItem (text, width + 400, width + 400), width));
}
} // namespace
