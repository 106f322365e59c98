// The library view's geometry over child bounds, in a real window: the grid at the widths where
// its columns change, the card height that follows the card width, the header's controls from
// the right, and the product panel's width at the page widths where it changes. The model
// starts from a cached library with no server, so the offline banner moves the header down.

#include "CachedLibrary.h"
#include "LibraryScreen.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using namespace dorva::test;

    constexpr int productCount = 9;

    class LibraryLayout : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (storeCachedLibrary (syntheticCatalogue (productCount)));
            model = std::make_unique<Dorva> (unreachableServer());
            screen = std::make_unique<LibraryScreen> (*model);
            HarnessWindow::get().show (*screen, 1000, 700);
            ASSERT_TRUE (waitFor ([&]
                                  { return ! model->isOnline() && model->getBusy() == 0; }));
            settle();
        }

        void TearDown() override
        {
            HarnessWindow::get().clear();
            screen.reset();
            model.reset();
        }

        std::unique_ptr<Dorva> model;
        std::unique_ptr<LibraryScreen> screen;
    };
} // namespace

TEST_F (LibraryLayout, TheGridFollowsTheUsableWidth)
{
    struct Case
    {
        int viewWidth; ///< the viewport's width is the view's; the usable width is 10 less
        int usable, columns, cardWidth, cardHeight;
    };

    const Case cases[] = {
        { 711, 701, 1, 637, 537 }, // below 702: one column
        { 712, 702, 2, 316, 364 }, // exactly 702: two columns of 316
        { 1010, 1000, 2, 465, 444 },
        { 1610, 1600, 4, 379, 398 },
        { 200, 300, 1, 236, 320 }, // never below 300, even wider than the view
    };

    auto& view = screen->library;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.viewWidth);
        HarnessWindow::get().resize (c.viewWidth, 700);
        ASSERT_EQ (view.getViewport().getWidth(), c.viewWidth);

        const auto grid = LibraryView::gridFor (view.getViewport().getWidth());
        EXPECT_EQ (grid.usableWidth, c.usable);
        EXPECT_EQ (grid.columns, c.columns);

        const auto& cards = view.getCards();
        ASSERT_EQ ((int) cards.size(), productCount);

        for (int i = 0; i < productCount; ++i)
        {
            SCOPED_TRACE (i);
            const auto column = i % c.columns, row = i / c.columns;
            EXPECT_EQ (cards[(size_t) i]->getBounds(), juce::Rectangle<int> (32 + (c.cardWidth + 6) * column, (c.cardHeight + 6) * row, c.cardWidth, c.cardHeight));
            EXPECT_EQ (cards[(size_t) i]->getProduct().code, "product-" + juce::String (i)) << "in the catalogue's order";
        }

        const auto rows = (productCount + c.columns - 1) / c.columns;
        const auto* holder = view.getViewport().getViewedComponent();
        EXPECT_EQ (holder->getWidth(), c.usable);
        EXPECT_EQ (holder->getHeight(), juce::jmax (view.getViewport().getHeight(), (c.cardHeight + 6) * rows + 32));
    }
}

TEST_F (LibraryLayout, TheHeaderPlacesItsControlsFromTheRightBelowTheOfflineBanner)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> refresh, search, spinner;
    };

    // offline: the header starts 38 lower; library page header 38 + 168
    const Case cases[] = {
        { 1000, { 920, 74, 40, 40 }, { 650, 74, 260, 40 }, { 483, 206 + 247 - 57, 34, 34 } },
        { 500, { 420, 74, 40, 40 }, { 250, 74, 160, 40 }, { 233, 206 + 247 - 57, 34, 34 } },
        { 60, { 40, 74, 0, 40 }, { -40, 74, 160, 40 }, { 13, 206 + 247 - 57, 34, 34 } },
    };

    auto& view = screen->library;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        HarnessWindow::get().resize (c.width, 700);
        EXPECT_EQ (view.getViewport().getBounds(), juce::Rectangle<int> (0, 206, c.width, 700 - 206));
        EXPECT_EQ (view.getRefreshButton().getBounds(), c.refresh);
        EXPECT_EQ (view.getSearchInput().getBounds(), c.search);
        EXPECT_EQ (view.getSpinner().getBounds(), c.spinner);
        EXPECT_TRUE (view.getSearchInput().isVisible());
        EXPECT_FALSE (view.getUpdateAllButton().isVisible());
    }

    screen->showPage (1);
    EXPECT_EQ (screen->updates.getViewport().getBounds(), juce::Rectangle<int> (0, 38 + 128, 60, 700 - 166));
    EXPECT_FALSE (screen->updates.getSearchInput().isVisible()) << "the Updates page has no search";

    HarnessWindow::get().resize (1000, 100);
    EXPECT_EQ (screen->updates.getViewport().getBounds(), juce::Rectangle<int> (0, 100, 1000, 0)) << "the header never takes more than the height";
}

TEST_F (LibraryLayout, ThePanelIsAtMost540WideAnd60NarrowerThanThePage)
{
    struct Case
    {
        int pageWidth, panelWidth;
    };

    for (const auto& c : { Case { 599, 539 }, Case { 600, 540 }, Case { 1200, 540 }, Case { 300, 240 } })
    {
        SCOPED_TRACE (c.pageWidth);
        HarnessWindow::get().resize (c.pageWidth, 700);
        screen->open ("product-1");
        screen->finishSlide();

        auto& panel = screen->panel;
        ASSERT_TRUE (panel.isVisible());
        EXPECT_EQ (panel.getViewport().getBounds(), juce::Rectangle<int> (c.pageWidth - c.panelWidth, 0, c.panelWidth, 700));
        EXPECT_EQ (panel.getContent().getWidth(), c.panelWidth - 10) << "the scroll bar's room";
        EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (c.pageWidth - 56, 16, 40, 40));

        panel.close();
        screen->finishSlide();
        ASSERT_FALSE (panel.isVisible());
    }
}

TEST_F (LibraryLayout, Gallery)
{
    HarnessWindow::get().resize (1240, 820);
    EXPECT_TRUE (screen->saveInBothLanguages ("library", "offline"));
}
} // namespace dorva::ui
