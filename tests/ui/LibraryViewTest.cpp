// The library views over the real model signed in to the reference server, in a real window and
// driven by real mouse and key events: the chips and their skipping rule, the search field with
// Escape, a card's click, the refresh spinner, and the loading and empty states.

#include "CachedLibrary.h"
#include "LibraryScreen.h"
#include "ServerTestSupport.h"
#include "SignedInViews.h"

#include "model/Session.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using namespace test;

    juce::StringArray keysOf (const std::vector<LibraryView::Chip>& chips)
    {
        juce::StringArray keys;
        for (const auto& chip : chips)
            keys.add (chip.key);
        return keys;
    }

    juce::StringArray codesOf (const LibraryView& view)
    {
        juce::StringArray codes;
        for (const auto& card : view.getCards())
            codes.add (card->getProduct().code);
        return codes;
    }

    class LibraryViews : public SignedInViews<LibraryScreen>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (signIn (options(), "library"));
            showScreen (std::make_unique<LibraryScreen> (*model), 1240, 820);
            screen->waitForPictures();
        }

        Dorva::Options options() const
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.holdJobs = true;
            return o;
        }

        /** The catalogue answer the server gives this account now. */
        juce::var catalogueAnswer() const
        {
            Api api (server.apiBase());
            api.setToken (loadSession().token);
            const auto answer = api.get ("catalog", { { "platform", "windows" }, { "lang", "en" } });
            EXPECT_TRUE (answer.isSuccess()) << answer.error;
            return answer.json;
        }

        /** The next catalogue answer holds only the products of that type. */
        void serveOnly (const juce::String& type) const
        {
            auto answer = catalogueAnswer();
            juce::Array<juce::var> kept;

            for (const auto& p : *answer["products"].getArray())
                if ((p["type"].toString() == "app") == (type == "app"))
                    kept.add (p);

            answer.getDynamicObject()->setProperty ("products", kept);
            server.overrideAnswer ("catalog", dorva::test::object ({ { "answer", "status" }, { "status", 200 }, { "body", answer } }));
        }

        void refreshNow()
        {
            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0; }));
            settle();
        }

        /** The chips as they are drawn now. */
        juce::StringArray chips()
        {
            paintNow (*screen);
            return keysOf (screen->library.getChipHitList());
        }

        juce::Point<float> chipCentre (const juce::String& key)
        {
            for (const auto& chip : screen->library.getChipHitList())
                if (chip.key == key)
                    return chip.bounds.getCentre();

            ADD_FAILURE() << "no chip " << key;
            return {};
        }
    };
} // namespace

TEST_F (LibraryViews, AChipWithoutProductsIsLeftOutUnlessItIsAllOrTheSelectedOne)
{
    auto& view = screen->library;
    // nothing installed, nothing to update: those chips are left out
    EXPECT_EQ (chips(), juce::StringArray ({ "all", "plugins", "apps" }));
    EXPECT_EQ ((int) view.getCards().size(), (int) model->getProducts().size());

    HarnessWindow::get().moveTo (chipCentre ("plugins"));
    EXPECT_EQ (view.getHoveredChip(), "plugins");
    HarnessWindow::get().clickAt (chipCentre ("plugins"));
    EXPECT_EQ (view.getFilter(), "plugins");

    for (const auto& card : view.getCards())
        EXPECT_NE (card->getProduct().type, "app") << card->getProduct().code;

    // the catalogue changes on the server and keeps no plug-in: the selected chip stays
    ASSERT_NO_FATAL_FAILURE (serveOnly ("app"));
    ASSERT_NO_FATAL_FAILURE (refreshNow());
    EXPECT_EQ (chips(), juce::StringArray ({ "all", "plugins", "apps" }));
    EXPECT_TRUE (view.getCards().empty());
    EXPECT_TRUE (screen->saveInBothLanguages ("library", "no-match"));

    HarnessWindow::get().clickAt (chipCentre ("all"));
    EXPECT_EQ (view.getFilter(), "all");
    EXPECT_EQ (chips(), juce::StringArray ({ "all", "apps" })) << "no longer selected, so no longer there";
    EXPECT_EQ ((int) view.getCards().size(), (int) model->getProducts().size());
}

TEST_F (LibraryViews, AChipClickScrollsTheGridBackToTheTop)
{
    auto& view = screen->library;
    HarnessWindow::get().resize (1240, 560);
    auto& viewport = view.getViewport();
    viewport.setViewPosition (0, 100000);
    settle();
    ASSERT_GT (viewport.getViewPositionY(), 0) << "the grid is taller than the page";

    paintNow (*screen);
    HarnessWindow::get().clickAt (chipCentre ("plugins"));
    EXPECT_EQ (view.getFilter(), "plugins");
    EXPECT_EQ (viewport.getViewPosition(), juce::Point<int> (0, 0));

    // the chip already selected changes nothing, the scroll position included
    viewport.setViewPosition (0, 100000);
    settle();
    const auto scrolled = viewport.getViewPosition();
    paintNow (*screen);
    HarnessWindow::get().clickAt (chipCentre ("plugins"));
    EXPECT_EQ (viewport.getViewPosition(), scrolled);
    HarnessWindow::get().resize (1240, 820);
}

TEST_F (LibraryViews, AStaffOnlyProductCarriesItsBadgeForStaff)
{
    ASSERT_NO_FATAL_FAILURE (signInAs (options(), "staff@example.com"));
    showScreen (std::make_unique<LibraryScreen> (*model), 1240, 820);

    const ProductCard* staffOnly = nullptr;
    for (const auto& card : screen->library.getCards())
        if (card->getProduct().status == "hidden")
            staffOnly = card.get();

    ASSERT_NE (staffOnly, nullptr) << "staff see the hidden product";
    EXPECT_EQ (staffOnly->getBadges(), juce::StringArray { "Staff only" });
    screen->cardOf (staffOnly->getProduct().code);
    screen->waitForPictures();
    EXPECT_TRUE (screen->saveInBothLanguages ("card", "staff-only"));

    for (const auto& card : screen->library.getCards())
        if (card->getProduct().status == "coming-soon")
            EXPECT_EQ (card->getBadges(), juce::StringArray { "Coming soon" });
}

TEST_F (LibraryViews, TheSearchNarrowsTheChipsProductsAndEscapeShowsThemAgain)
{
    auto& view = screen->library;
    const auto all = codesOf (view);
    ASSERT_GT (all.size(), 3);

    HarnessWindow::get().click (view.getSearchInput());
    ASSERT_TRUE (view.getSearchInput().hasKeyboardFocus (true));
    HarnessWindow::get().type ("REVERB");
    settle();

    // the name, kind or category holds the text, whatever the letter case
    juce::StringArray expected;
    for (const auto& p : model->getProducts())
        if (p.name.containsIgnoreCase ("reverb") || p.kind.containsIgnoreCase ("reverb") || p.categoryName.containsIgnoreCase ("reverb"))
            expected.add (p.code);

    ASSERT_FALSE (expected.isEmpty());
    EXPECT_LT (expected.size(), all.size());
    EXPECT_EQ (codesOf (view), expected);
    EXPECT_TRUE (screen->saveInBothLanguages ("library", "search"));

    HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey));
    settle();
    EXPECT_TRUE (view.getSearchInput().getText().isEmpty());
    EXPECT_EQ (codesOf (view), all);

    // within a chip, too
    paintNow (*screen);
    HarnessWindow::get().clickAt (chipCentre ("apps"));
    HarnessWindow::get().click (view.getSearchInput());
    HarnessWindow::get().type ("  nothing matches this  ");
    settle();
    EXPECT_TRUE (view.getCards().empty());
    HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey));
    settle();

    juce::StringArray apps;
    for (const auto& p : model->getProducts())
        if (p.type == "app")
            apps.add (p.code);

    EXPECT_EQ (codesOf (view), apps);
}

TEST_F (LibraryViews, AClickOnACardOrItsDetailsOpensTheProduct)
{
    auto* card = screen->cardOf ("aurora-reverb");
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getPrimaryButton().getButtonText(), "Install");
    EXPECT_EQ (card->getSecondaryButton().getButtonText(), "Details");

    HarnessWindow::get().click (*card, juce::Point<float> (card->getWidth() / 2.0f, 60.0f));
    EXPECT_EQ (screen->opened, juce::StringArray { "aurora-reverb" });
    EXPECT_TRUE (screen->panel.isVisible());
    screen->finishSlide();
    screen->panel.hideNow();

    HarnessWindow::get().moveTo (HarnessWindow::get().getHost().getLocalPoint (card, juce::Point<float> (40.0f, 40.0f)));
    EXPECT_TRUE (card->isHovered());
    EXPECT_TRUE (screen->saveInBothLanguages ("library", "hovered"));

    // from the card onto its button and back out of the card: lit, then not
    HarnessWindow::get().moveTo (HarnessWindow::get().getHost().getLocalPoint (&card->getSecondaryButton(), card->getSecondaryButton().getLocalBounds().toFloat().getCentre()));
    EXPECT_TRUE (card->isHovered());
    HarnessWindow::get().click (card->getSecondaryButton());
    EXPECT_EQ (screen->opened, juce::StringArray ({ "aurora-reverb", "aurora-reverb" })) << "Details opens it too";
    screen->panel.hideNow();
    HarnessWindow::get().moveTo ({ 5.0f, 5.0f });
    EXPECT_FALSE (card->isHovered());
    EXPECT_EQ (model->findTask ("aurora-reverb"), nullptr) << "nothing was started";
}

TEST_F (LibraryViews, TheRefreshButtonSpinsWhileTheModelRefreshes)
{
    auto& view = screen->library;
    EXPECT_FALSE (view.getRefreshButton().isSpinning());
    server.overrideAnswer ("catalog", dorva::test::object ({ { "answer", "slow" }, { "ms", 1500 } }));

    HarnessWindow::get().click (view.getRefreshButton());
    EXPECT_GT (model->getBusy(), 0);
    EXPECT_TRUE (view.getRefreshButton().isSpinning()) << "at once, before the model has anything to tell";
    EXPECT_TRUE (screen->saveInBothLanguages ("library", "refreshing"));

    ASSERT_TRUE (waitFor ([&]
                          { return model->getBusy() == 0; }));
    settle();
    EXPECT_FALSE (view.getRefreshButton().isSpinning());
    EXPECT_TRUE (model->isOnline());
}

TEST_F (LibraryViews, TheUpdatesPageWithNothingToUpdateSaysSo)
{
    screen->showPage (1);
    auto& view = screen->updates;
    EXPECT_TRUE (view.getCards().empty());
    EXPECT_FALSE (view.getUpdateAllButton().isVisible());
    EXPECT_FALSE (view.getSearchInput().isVisible());
    EXPECT_EQ (view.getViewport().getY(), 128);
    EXPECT_TRUE (keysOf (view.getChipHitList()).isEmpty()) << "no chips on the Updates page";

    EXPECT_TRUE (screen->saveInBothLanguages ("updates", "none"));

    screen->showPage (0);
    EXPECT_TRUE (screen->saveInBothLanguages ("library", "grid"));
}

//==============================================================================
/** A stored session without a cached library, and a server that cannot be reached: the library
    has never been loaded. */
TEST (LibraryLoading, ASessionWithoutALibraryShowsTheLoadingStateUntilOneArrives)
{
    ASSERT_TRUE (dorva::test::storeCachedLibrary ({}));
    Dorva model (dorva::test::unreachableServer());
    LibraryScreen screen (model);
    HarnessWindow::get().show (screen, 1240, 820);
    ASSERT_TRUE (waitFor ([&]
                          { return ! model.isOnline(); }));
    settle();

    for (auto* view : { &screen.library, &screen.updates })
    {
        EXPECT_FALSE (model.isCatalogueLoaded());
        EXPECT_TRUE (view->getSpinner().isVisible());
        EXPECT_TRUE (view->getCards().empty());
    }

    EXPECT_TRUE (screen.saveInBothLanguages ("library", "loading"));
    HarnessWindow::get().clear();
}
} // namespace dorva::ui
