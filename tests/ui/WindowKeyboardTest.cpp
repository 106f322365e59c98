// The whole window from the keyboard, over the real model signed in to the reference server, with
// real key presses through the window's peer: the Tab order of each page, the panel and the
// dialog keeping the focus and giving it back, every page reached from every other, a focus mark
// at every Tab stop, where the focus goes (and does not go) by itself, what a screen reader finds
// on each page in both languages, the toasts announced, and the gallery of focused states.

#include "ServerTestSupport.h"
#include "SignedInViews.h"

#include "base/ProgramConstants.h"
#include "kit/Palette.h"
#include "kit/TextHelpers.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using dorva::test::object;
    using Priority = juce::AccessibilityHandler::AnnouncementPriority;

    const juce::KeyPress tab (juce::KeyPress::tabKey), shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0),
        ctrlTab (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier, 0),
        ctrlShiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
        escape (juce::KeyPress::escapeKey), returnKey (juce::KeyPress::returnKey);

    juce::KeyPress ctrlDigit (int page) { return juce::KeyPress ('1' + page, juce::ModifierKeys::ctrlModifier, 0); }

    constexpr int windowWidth = 1240, windowHeight = 820;

    /** What a control is, for a message: its screen-reader title, else its class. */
    juce::String nameOf (juce::Component* c)
    {
        if (c == nullptr)
            return "(nothing)";

        if (auto* handler = c->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
            return handler->getTitle();

        return typeid (*c).name();
    }

    juce::String namesOf (const std::vector<juce::Component*>& list)
    {
        juce::StringArray names;
        for (auto* c : list)
            names.add (nameOf (c));
        return names.joinIntoString (" | ");
    }

    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    class WindowKeyboardTest : public SignedInViews<MainComponent>
    {
    public:
        // public, as all here: the tables of ways to a page reach the window through the test
        using SignedInViews::screen;

        void SetUp() override
        {
            // no newer program: the update button is off, unless a test offers one
            Api control (server.apiBase());
            ASSERT_TRUE (control.post ("test/offer", object ({ { "product", "orlvane-audio-manager" }, { "version", programVersion } })).isSuccess());

            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.holdJobs = true;
            ASSERT_NO_FATAL_FAILURE (signIn (o, "keys"));
            showScreen (std::make_unique<MainComponent> (*model, [this] (const juce::String& text, Priority priority)
                                                         { announced.push_back ({ text, priority }); }),
                        windowWidth,
                        windowHeight);
        }

        void TearDown() override
        {
            SignedInViews::TearDown();
            Api control (server.apiBase());
            control.post ("test/offer", object ({ { "product", "orlvane-audio-manager" } }));
        }

        void press (const juce::KeyPress& key) { HarnessWindow::get().press (key); }

        /** The stops Tab visits from the component itself holding the focus, once round. */
        std::vector<juce::Component*> tabRound (const juce::KeyPress& key = tab)
        {
            screen->grabKeyboardFocus();
            std::vector<juce::Component*> seen;

            for (int i = 0; i < 80; ++i)
            {
                press (key);
                auto* now = focused();

                if (! seen.empty() && now == seen.front())
                    return seen;

                seen.push_back (now);
            }

            ADD_FAILURE() << "Tab never came back to " << nameOf (seen.front()) << ": " << namesOf (seen);
            return seen;
        }

        /** The visible stops of a page's controls, in the order the page shows them. */
        std::vector<juce::Component*> expectedStops (int page)
        {
            std::vector<juce::Component*> stops { &screen->getNavigationItem (page) };
            const auto add = [&stops] (juce::Component& c)
            {
                if (c.isShowing() && c.isEnabled())
                    stops.push_back (&c);
            };

            add (screen->getUpdateButton());
            add (screen->getAccountLine());

            if (page == MainComponent::libraryPage || page == MainComponent::updatesPage)
            {
                auto& view = page == MainComponent::libraryPage ? screen->getLibraryPage() : screen->getUpdatesPage();
                add (view.getSearchInput());
                add (view.getRefreshButton());
                add (view.getUpdateAllButton());

                if (auto* chip = view.getChip (view.getFilter()))
                    add (*chip);

                for (auto& card : view.getCards())
                {
                    add (*card);
                    add (card->getPrimaryButton());
                    add (card->getSecondaryButton());
                }
            }
            else if (page == MainComponent::accountPage)
            {
                add (screen->getAccountPage().getContent().accountPage);
                add (screen->getAccountPage().getContent().signOut);
            }
            else
            {
                auto& c = screen->getSettingsPage().getContent();
                for (auto* control : std::initializer_list<juce::Component*> { &c.language, &c.startWithSystem, &c.changeOrlvane, &c.orlvaneDefault, &c.changeVst3, &c.vst3Standard, &c.keepInstallers, &c.checkForUpdates, &c.updateProgram, &c.helpAndSupport })
                    add (*control);
            }

            return stops;
        }

        void showPage (int page)
        {
            press (ctrlDigit (page));
            ASSERT_EQ (screen->getCurrentPage(), page);
        }

        /** Whether the control draws something while it holds the focus that it does not draw
            without: the window painted focused, then with nothing focused. */
        bool drawsFocusMark (juce::Component& control)
        {
            const auto area = screen->getLocalArea (&control, control.getLocalBounds()).expanded (3).getIntersection (screen->getLocalBounds());
            const auto focusedPicture = paintNow (*screen);
            // nothing focused for the moment of one picture (signed out, the window's content
            // would pass its own focus on to the sign-in field)
            juce::Component::unfocusAllComponents();
            const auto plainPicture = screen->createComponentSnapshot (screen->getLocalBounds(), true, 1.0f);
            int differing = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (focusedPicture.getPixelAt (x, y) != plainPicture.getPixelAt (x, y))
                        ++differing;

            return differing >= 20;
        }

        std::vector<std::pair<juce::String, Priority>> announced;
    };
} // namespace

//==============================================================================
TEST_F (WindowKeyboardTest, TabGoesRoundEachPageInReadingOrderAndShiftTabBack)
{
    const struct
    {
        int page;
        bool newVersion; // the program's update offered: its button is a stop
        size_t fewestStops;
    } pages[] = {
        { MainComponent::libraryPage, false, 8 },
        { MainComponent::updatesPage, false, 3 },
        { MainComponent::accountPage, false, 4 },
        { MainComponent::settingsPage, false, 9 },
        { MainComponent::settingsPage, true, 11 },
        { MainComponent::libraryPage, true, 9 },
    };

    for (const auto& p : pages)
    {
        SCOPED_TRACE (juce::String (p.page) + (p.newVersion ? " with a new version" : ""));

        if (p.newVersion != model->getLatestDorvaVersion().isNotEmpty())
        {
            Api control (server.apiBase());
            ASSERT_TRUE (control.post ("test/offer", object ({ { "product", "orlvane-audio-manager" } })).isSuccess());
            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0 && model->getLatestDorvaVersion().isNotEmpty(); }));
            settle();
        }

        ASSERT_NO_FATAL_FAILURE (showPage (p.page));
        const auto expected = expectedStops (p.page);
        EXPECT_GE (expected.size(), p.fewestStops) << namesOf (expected);

        const auto forward = tabRound();
        EXPECT_EQ (forward, expected) << "got:      " << namesOf (forward) << "\nexpected: " << namesOf (expected);

        auto backward = tabRound (shiftTab);
        std::reverse (backward.begin(), backward.end());
        EXPECT_EQ (backward, expected) << "Shift+Tab: " << namesOf (backward);
    }
}

TEST_F (WindowKeyboardTest, TheArrowsMoveWithinTheNavigationAndTheChipsAndReturnChooses)
{
    auto& library = screen->getLibraryPage();

    // the navigation: Tab lands on the current page's item, Down, Up, Home and End move in it
    screen->grabKeyboardFocus();
    press (tab);
    ASSERT_EQ (focused(), &screen->getNavigationItem (0));
    EXPECT_TRUE (screen->getNavigationItem (0).showsFocus());

    const struct
    {
        juce::KeyPress key;
        int item;
    } moves[] = { { juce::KeyPress (juce::KeyPress::downKey), 1 }, { juce::KeyPress (juce::KeyPress::downKey), 2 }, { juce::KeyPress (juce::KeyPress::endKey), 3 }, { juce::KeyPress (juce::KeyPress::downKey), 3 }, { juce::KeyPress (juce::KeyPress::upKey), 2 }, { juce::KeyPress (juce::KeyPress::homeKey), 0 }, { juce::KeyPress (juce::KeyPress::upKey), 0 } };

    for (const auto& move : moves)
    {
        press (move.key);
        EXPECT_EQ (focused(), &screen->getNavigationItem (move.item)) << move.key.getTextDescription();
        EXPECT_TRUE (screen->getNavigationItem (move.item).showsFocus());
        EXPECT_EQ (screen->getCurrentPage(), 0) << "moving is not choosing";
    }

    press (juce::KeyPress (juce::KeyPress::endKey));
    press (returnKey);
    EXPECT_EQ (screen->getCurrentPage(), MainComponent::settingsPage);
    EXPECT_EQ (focused(), &screen->getNavigationItem (3));
    press (juce::KeyPress (juce::KeyPress::upKey));
    press (returnKey);
    EXPECT_EQ (screen->getCurrentPage(), MainComponent::accountPage);

    // the chips: one stop at the filter, Left, Right, Home and End among those shown
    ASSERT_NO_FATAL_FAILURE (showPage (MainComponent::libraryPage));
    auto* all = library.getChip ("all");
    ASSERT_NE (all, nullptr);
    const auto stops = tabRound();
    EXPECT_EQ (std::count (stops.begin(), stops.end(), all), 1);
    all->grabKeyboardFocus();
    std::vector<FilterChip*> shown;
    for (auto* item : all->group())
        shown.push_back (dynamic_cast<FilterChip*> (item));
    ASSERT_GE (shown.size(), 3u) << "All, Installed or Plug-ins, Apps";

    press (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (focused(), shown[1]);
    EXPECT_TRUE (shown[1]->showsFocus());
    press (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_EQ (focused(), shown.back());
    EXPECT_EQ (library.getFilter(), "all");
    press (returnKey);
    EXPECT_EQ (library.getFilter(), shown.back()->getKey());
    EXPECT_EQ (focused(), shown.back()) << "the chosen chip keeps the focus";
    EXPECT_TRUE (shown.back()->isSelected());
    EXPECT_FALSE (all->isSelected());
    press (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_EQ (focused(), all);
    press (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (focused(), all);
    press (returnKey);
    EXPECT_EQ (library.getFilter(), "all");

    // now the chosen chip is the row's stop
    press (juce::KeyPress (juce::KeyPress::rightKey));
    press (returnKey);
    const auto chosen = library.getFilter();
    EXPECT_NE (chosen, "all");
    const auto after = tabRound();
    EXPECT_EQ (std::count (after.begin(), after.end(), library.getChip (chosen)), 1);
    EXPECT_EQ (std::count (after.begin(), after.end(), all), 0);
}

TEST_F (WindowKeyboardTest, EachPageIsReachedFromEachOtherByKeyboard)
{
    const struct
    {
        const char* way;
        std::function<void (WindowKeyboardTest&, int from, int to)> go;
    } ways[] = {
        { "Ctrl and the page's number", [] (WindowKeyboardTest& t, int, int to)
          { t.press (ctrlDigit (to)); } },
        { "Ctrl+Tab", [] (WindowKeyboardTest& t, int from, int to)
          {
              for (int i = 0; i < (to - from + 4) % 4; ++i)
                  t.press (ctrlTab);
          } },
        { "Ctrl+Shift+Tab", [] (WindowKeyboardTest& t, int from, int to)
          {
              for (int i = 0; i < (from - to + 4) % 4; ++i)
                  t.press (ctrlShiftTab);
          } },
        { "Tab to the navigation, the arrows and Return", [] (WindowKeyboardTest& t, int from, int to)
          {
              t.screen->grabKeyboardFocus();
              t.press (tab);
              for (int i = from; i != to; i += to > from ? 1 : -1)
                  t.press (juce::KeyPress (to > from ? juce::KeyPress::downKey : juce::KeyPress::upKey));
              t.press (returnKey);
          } },
    };

    const juce::Component* pages[] = { &screen->getLibraryPage(), &screen->getUpdatesPage(), &screen->getAccountPage(), &screen->getSettingsPage() };

    for (const auto& way : ways)
    {
        for (int from = 0; from < 4; ++from)
        {
            for (int to = 0; to < 4; ++to)
            {
                SCOPED_TRACE (juce::String (way.way) + ": " + juce::String (from) + " to " + juce::String (to));
                ASSERT_NO_FATAL_FAILURE (showPage (from));

                // from inside the page, where a control of it has the focus
                screen->grabKeyboardFocus();
                press (tab);
                press (tab);
                press (tab);

                way.go (*this, from, to);
                EXPECT_EQ (screen->getCurrentPage(), to);

                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ (pages[i]->isVisible(), i == to) << i;

                // no key pressed, nothing moved: the focus stays in the page
                if (from != to || juce::String (way.way).startsWith ("Ctrl and") || juce::String (way.way).startsWith ("Tab to"))
                    EXPECT_EQ (focused(), &screen->getNavigationItem (to)) << nameOf (focused());

                EXPECT_TRUE (screen->getNavigationItem (to).isSelected());
            }
        }
    }

    // from the search field too: the shortcuts are not typed into it
    ASSERT_NO_FATAL_FAILURE (showPage (0));
    screen->getLibraryPage().getSearchInput().grabKeyboardFocus();
    press (ctrlDigit (3));
    EXPECT_EQ (screen->getCurrentPage(), 3);
    press (ctrlDigit (0));
    press (ctrlTab);
    EXPECT_EQ (screen->getCurrentPage(), 1);
    EXPECT_TRUE (screen->getLibraryPage().getSearchInput().getText().isEmpty());
}

TEST_F (WindowKeyboardTest, ThePanelAndTheDialogKeepTheFocusAndGiveItBack)
{
    auto& panel = screen->getProductPanel();
    auto& library = screen->getLibraryPage();

    // a card's Details from the keyboard opens its panel
    ProductCard* card = nullptr;
    for (auto& c : library.getCards())
        if (c->getProduct().code == "ember-drive")
            card = c.get();
    ASSERT_NE (card, nullptr);
    ASSERT_TRUE (card->getSecondaryButton().isVisible());

    screen->grabKeyboardFocus();
    for (int i = 0; i < 60 && focused() != &card->getSecondaryButton(); ++i)
        press (tab);
    ASSERT_EQ (focused(), &card->getSecondaryButton());
    press (returnKey);
    ASSERT_TRUE (panel.isVisible());
    ASSERT_EQ (panel.getProductCode(), "ember-drive");
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isSliding(); }));
    EXPECT_TRUE (panel.hasKeyboardFocus (false));

    // Tab and Shift+Tab go round the panel's controls only
    const auto panelStops = screen->focusStops();
    ASSERT_GE (panelStops.size(), 3u) << "close, install, product page";
    for (auto* stop : panelStops)
        EXPECT_TRUE (panel.isParentOf (stop)) << nameOf (stop);

    for (const auto& key : { tab, shiftTab })
    {
        for (size_t i = 0; i < 2 * panelStops.size() + 1; ++i)
        {
            press (key);
            EXPECT_TRUE (panel.isParentOf (focused())) << nameOf (focused());
            EXPECT_TRUE (panel.isVisible());
        }
    }

    // Escape: the focus goes back to the Details that opened it, with its ring
    press (escape);
    EXPECT_TRUE (panel.isClosing());
    EXPECT_EQ (focused(), &card->getSecondaryButton()) << nameOf (focused());
    EXPECT_TRUE (card->getSecondaryButton().showsFocus());
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isVisible(); }));

    // a click on the close button gives it back without the ring
    press (returnKey);
    ASSERT_TRUE (waitFor ([&]
                          { return panel.isVisible() && ! panel.isSliding(); }));
    HarnessWindow::get().click (panel.getCloseButton());
    EXPECT_EQ (focused(), &card->getSecondaryButton());
    EXPECT_FALSE (card->getSecondaryButton().showsFocus());
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isVisible(); }));

    // an opener that went away while the panel was open: the page's first control
    library.getRefreshButton().grabKeyboardFocus();
    panel.show ("aurora-reverb");
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isSliding(); }));
    library.getRefreshButton().setVisible (false);
    press (escape);
    EXPECT_EQ (focused(), &library.getSearchInput()) << nameOf (focused());
    library.getRefreshButton().setVisible (true);
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isVisible(); }));

    // the sign-out question: Tab stays in it, Escape gives the focus back to Sign out
    ASSERT_NO_FATAL_FAILURE (showPage (MainComponent::accountPage));
    auto& signOut = screen->getAccountPage().getContent().signOut;
    press (tab);
    press (tab);
    press (tab);
    ASSERT_EQ (focused(), &signOut) << nameOf (focused());
    press (returnKey);
    auto& dialog = screen->getDialog();
    ASSERT_TRUE (dialog.isVisible());

    for (const auto& key : { tab, shiftTab, tab, tab, tab, ctrlTab, ctrlDigit (0) })
    {
        press (key);
        EXPECT_TRUE (dialog.isParentOf (focused()) || focused() == &dialog) << nameOf (focused()) << " after " << key.getTextDescription();
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_EQ (screen->getCurrentPage(), MainComponent::accountPage) << "no page changes behind the question";
    }

    press (escape);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (model->getState(), SignInState::signedIn);
    EXPECT_EQ (focused(), &signOut);
    EXPECT_TRUE (signOut.showsFocus());

    // Cancel chosen with the keyboard: back to Sign out too
    press (returnKey);
    ASSERT_TRUE (dialog.isVisible());
    press (tab);
    ASSERT_EQ (focused(), &dialog.getCancelButton());
    press (returnKey);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (focused(), &signOut);
}

TEST_F (WindowKeyboardTest, InstallPressedInThePanelLeavesTheFocusInThePanel)
{
    auto& panel = screen->getProductPanel();
    panel.show ("aurora-reverb");
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isSliding(); }));
    auto& install = panel.getContent().getPrimaryButton();

    for (int i = 0; i < 6 && focused() != &install; ++i)
        press (tab);
    ASSERT_EQ (focused(), &install);
    press (returnKey);
    ASSERT_NE (model->findTask ("aurora-reverb"), nullptr);
    settle (100);
    EXPECT_FALSE (install.isEnabled()) << "the download runs";

    // the disabled button gave its focus away: the panel took it, and Escape still closes it
    EXPECT_TRUE (focused() == &panel || panel.isParentOf (focused())) << nameOf (focused());
    press (escape);
    EXPECT_TRUE (panel.isClosing());
    model->cancel ("aurora-reverb");
    settle();
}

TEST_F (WindowKeyboardTest, ALinksPanelBehindAnOpenQuestionTakesTheFocusAfterIt)
{
    ASSERT_NO_FATAL_FAILURE (showPage (MainComponent::accountPage));
    screen->getAccountPage().getContent().signOut.triggerClick();
    settle();
    ASSERT_TRUE (screen->getDialog().isVisible());

    model->handleLink ("orlvane://product/tidal-delay");
    settle();
    auto& panel = screen->getProductPanel();
    ASSERT_TRUE (panel.isVisible());
    ASSERT_TRUE (screen->getDialog().isVisible()) << "the question stays in front";
    EXPECT_TRUE (screen->getDialog().hasKeyboardFocus (true));

    press (escape);
    EXPECT_FALSE (screen->getDialog().isVisible());
    EXPECT_TRUE (panel.hasKeyboardFocus (true)) << nameOf (focused());
    press (tab);
    EXPECT_TRUE (panel.isParentOf (focused())) << nameOf (focused());
    press (escape);
    EXPECT_TRUE (panel.isClosing());
}

TEST_F (WindowKeyboardTest, EveryTabStopDrawsItsFocusMark)
{
    // from where the focus is when the screen comes up: the window's content, or the panel or
    // the dialog itself, which hold it when they open
    const auto checkRound = [&] (const char* where, juce::Component& start)
    {
        SCOPED_TRACE (where);
        const auto stops = screen->focusStops();
        ASSERT_FALSE (stops.empty());
        start.grabKeyboardFocus();

        for (size_t i = 0; i < stops.size(); ++i)
        {
            if (i == 0 && &start != screen.get())
            {
                press (tab);
                auto* first = focused();
                ASSERT_NE (first, nullptr);
                EXPECT_TRUE (drawsFocusMark (*first)) << "no mark on " << nameOf (first) << ", the first Tab from " << where;
                first->grabKeyboardFocus();
                continue;
            }

            press (tab);
            auto* stop = focused();
            ASSERT_NE (stop, nullptr);
            EXPECT_TRUE (drawsFocusMark (*stop)) << "no mark on " << nameOf (stop) << " (stop " << i << ")";

            // back where Tab left off
            stop->grabKeyboardFocus();
            press (shiftTab);
            press (tab);
        }
    };

    // the program's update offered: its button too
    Api control (server.apiBase());
    ASSERT_TRUE (control.post ("test/offer", object ({ { "product", "orlvane-audio-manager" } })).isSuccess());
    model->refresh();
    ASSERT_TRUE (waitFor ([&]
                          { return model->getBusy() == 0 && model->getLatestDorvaVersion().isNotEmpty(); }));
    settle();

    const char* names[] = { "library", "updates", "account", "settings" };
    for (int page = 0; page < 4; ++page)
    {
        ASSERT_NO_FATAL_FAILURE (showPage (page));
        checkRound (names[page], *screen);
    }

    ASSERT_NO_FATAL_FAILURE (showPage (MainComponent::libraryPage));
    screen->getProductPanel().show ("ember-drive");
    ASSERT_TRUE (waitFor ([&]
                          { return ! screen->getProductPanel().isSliding(); }));
    checkRound ("panel", screen->getProductPanel());
    press (escape);
    ASSERT_TRUE (waitFor ([&]
                          { return ! screen->getProductPanel().isVisible(); }));

    screen->getDialog().open ("Sign out of Orlvane Audio Manager?", "You can sign in again at any time with a new code.", { { "Sign out", orlvane::ui::DorvaButton::Kind::secondary, [] {} } });
    checkRound ("dialog", screen->getDialog());
    press (escape);

    // the sign-in screen, with an address typed so that its button is a stop too
    model->signOut();
    settle (100);
    auto* emailField = dynamic_cast<juce::TextEditor*> (screen->getSignInView().findChildWithID ("email"));
    ASSERT_NE (emailField, nullptr);
    emailField->setText ("someone@example.com", true);
    settle();
    checkRound ("sign-in", *screen);
}

TEST_F (WindowKeyboardTest, TheFocusMovesOnlyWhereTheUserPutsIt)
{
    auto& search = screen->getLibraryPage().getSearchInput();

    // the window's activation: the content holds the focus, no field
    EXPECT_EQ (focused(), screen.get()) << nameOf (focused());
    HarnessWindow::get().getHost().toFront (true);
    settle();
    EXPECT_FALSE (search.hasKeyboardFocus (true));

    // a chip's click: the chip, not the search field
    auto* chip = screen->getLibraryPage().getChip ("plugins");
    ASSERT_NE (chip, nullptr);
    ASSERT_TRUE (chip->isVisible());
    HarnessWindow::get().click (*chip);
    EXPECT_EQ (screen->getLibraryPage().getFilter(), "plugins");
    EXPECT_FALSE (search.hasKeyboardFocus (true));
    EXPECT_FALSE (chip->showsFocus()) << "no ring after a click";

    // the panel opened by a click on a card and closed by a click on the scrim: back to the card
    auto& card = *screen->getLibraryPage().getCards().front();
    HarnessWindow::get().click (card, juce::Point<float> ((float) card.getWidth() / 2.0f, 40.0f));
    auto& panel = screen->getProductPanel();
    ASSERT_TRUE (panel.isVisible());
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isSliding(); }));
    HarnessWindow::get().clickAt ({ 300.0f, 400.0f });
    EXPECT_TRUE (panel.isClosing());
    EXPECT_FALSE (search.hasKeyboardFocus (true)) << nameOf (focused());
    EXPECT_EQ (focused(), &card);
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isVisible(); }));

    // a click into the field does put it there
    HarnessWindow::get().click (search);
    EXPECT_TRUE (search.hasKeyboardFocus (true));

    // a click on the sidebar's background takes it out of the field again
    HarnessWindow::get().clickAt ({ 120.0f, 400.0f });
    EXPECT_EQ (focused(), screen.get());

    // signed out, the window's activation puts the focus into the sign-in field, as the sign-in
    // screen does when it comes up
    model->signOut();
    settle (100);
    screen->grabKeyboardFocus();
    EXPECT_TRUE (screen->getSignInView().isParentOf (focused())) << nameOf (focused());
    EXPECT_TRUE (dynamic_cast<juce::TextEditor*> (focused()) != nullptr) << nameOf (focused());
}

TEST_F (WindowKeyboardTest, EveryControlOfEveryPageHasARoleAndANameInBothLanguages)
{
    // one product with an update: the Updates item has a count
    const auto pageNames = []
    { return juce::StringArray { tr ("Library"), tr ("Updates"), tr ("Account"), tr ("Settings") }; };

    inEachLanguage ([&] (const juce::String& language)
                    {
        model->getSettings().language = language;
        model->settingsChanged();
        settle();

        const struct
        {
            const char* what;
            std::function<void()> show;
            std::function<void()> leave;
        } screens[] = {
            { "library", [&] { showPage (0); }, [] {} },
            { "updates", [&] { showPage (1); }, [] {} },
            { "account", [&] { showPage (2); }, [] {} },
            { "settings", [&] { showPage (3); }, [] {} },
            { "panel", [&] { showPage (0); screen->getProductPanel().show ("ember-drive"); waitFor ([&] { return ! screen->getProductPanel().isSliding(); }); },
              [&] { screen->getProductPanel().hideNow(); } },
            { "dialog", [&] { screen->getAccountPage().getContent().signOut.triggerClick(); settle(); }, [&] { screen->getDialog().close(); } },
        };

        for (const auto& s : screens)
        {
            SCOPED_TRACE (juce::String (s.what) + " " + language);
            s.show();

            // the tree from the window's content down, as a screen reader walks it
            int controls = 0;
            std::function<void (juce::AccessibilityHandler&)> walk = [&] (juce::AccessibilityHandler& handler)
            {
                auto& component = handler.getComponent();

                if (component.getWantsKeyboardFocus() && component.isShowing() && component.isEnabled() && &component != screen.get())
                {
                    ++controls;
                    EXPECT_NE (handler.getRole(), juce::AccessibilityRole::unspecified) << nameOf (&component);
                    EXPECT_NE (handler.getRole(), juce::AccessibilityRole::ignored) << nameOf (&component);
                    EXPECT_TRUE (handler.getTitle().trim().isNotEmpty()) << typeid (component).name() << " at " << component.getScreenBounds().toString();
                }

                for (auto* child : handler.getChildren())
                    walk (*child);
            };

            auto* root = screen->getAccessibilityHandler();
            ASSERT_NE (root, nullptr);
            walk (*root);
            EXPECT_GE (controls, 3);
            s.leave();
            settle();
        }

        // what a sighted user reads to act, named for the screen reader
        showPage (0);
        for (int page = 0; page < 4; ++page)
        {
            auto* handler = screen->getNavigationItem (page).getAccessibilityHandler();
            ASSERT_NE (handler, nullptr);
            EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::listItem);
            EXPECT_TRUE (handler->getTitle().startsWith (pageNames()[page])) << handler->getTitle();
            EXPECT_TRUE (handler->getCurrentState().isSelectable());
            EXPECT_EQ (handler->getCurrentState().isSelected(), page == 0);
        }

        auto* line = screen->getAccountLine().getAccessibilityHandler();
        EXPECT_TRUE (line->getTitle().contains (model->getAccount().email));
        EXPECT_EQ (line->getDescription(), tr ("Online"));

        auto* chip = screen->getLibraryPage().getChip ("all")->getAccessibilityHandler();
        EXPECT_EQ (chip->getTitle(), tr ("All"));
        EXPECT_EQ (chip->getDescription(), trPlural ((int) model->getProducts().size(), "{0} product|{0} products"));
        EXPECT_TRUE (chip->getCurrentState().isSelected());

        auto& card = *screen->getLibraryPage().getCards().front();
        EXPECT_EQ (card.getAccessibilityHandler()->getTitle(), card.getProduct().name);
        EXPECT_EQ (card.getAccessibilityHandler()->getDescription(), card.statusLine());
        EXPECT_TRUE (card.statusLine().isNotEmpty());
        auto* install = card.getPrimaryButton().getAccessibilityHandler();
        EXPECT_EQ (install->getTitle(), card.getPrimaryButton().getButtonText() + ", " + card.getProduct().name);
        EXPECT_EQ (install->getDescription(), card.statusLine());

        screen->getProductPanel().show ("ember-drive");
        auto* panel = screen->getProductPanel().getAccessibilityHandler();
        EXPECT_EQ (panel->getRole(), juce::AccessibilityRole::dialogWindow);
        EXPECT_TRUE (panel->getTitle().isNotEmpty());
        EXPECT_EQ (panel->getDescription(), screen->getProductPanel().getContent().getStateLine());
        EXPECT_TRUE (panel->getDescription().isNotEmpty());
        screen->getProductPanel().hideNow(); });
}

TEST_F (WindowKeyboardTest, TheUpdatesCountAndEachToastAreTold)
{
    // a count on the Updates item is in its name
    auto& updatesItem = screen->getNavigationItem (MainComponent::updatesPage);
    const auto title = updatesItem.getAccessibilityHandler()->getTitle();
    if (updatesItem.getCount() > 0)
        EXPECT_EQ (title, tr ("Updates") + ", " + trPlural (updatesItem.getCount(), "{0} update available|{0} updates available"));
    else
        EXPECT_EQ (title, tr ("Updates"));

    updatesItem.show ("Updates", 3, false);
    EXPECT_EQ (updatesItem.getAccessibilityHandler()->getTitle(), "Updates, 3 updates available");
    setLanguage ("pl");
    updatesItem.show (tr ("Updates"), 5, false);
    EXPECT_EQ (updatesItem.getAccessibilityHandler()->getTitle(), juce::String (juce::CharPointer_UTF8 ("Aktualizacje, 5 dost\xc4\x99pnych aktualizacji")));
    setLanguage ("en");

    // each notice once, when it appears, errors louder
    announced.clear();
    model->notify ("Ember Drive 1.4.2 is installed.", false);
    settle();
    model->notify ("The download failed.", true);
    settle();
    model->refresh();
    ASSERT_TRUE (waitFor ([&]
                          { return model->getBusy() == 0; }));
    settle();

    ASSERT_EQ (announced.size(), 2u);
    EXPECT_EQ (announced[0].first, "Ember Drive 1.4.2 is installed.");
    EXPECT_EQ (announced[0].second, Priority::medium);
    EXPECT_EQ (announced[1].first, "The download failed.");
    EXPECT_EQ (announced[1].second, Priority::high);
}

//==============================================================================
TEST_F (WindowKeyboardTest, Gallery)
{
    inEachLanguage ([&] (const juce::String& language)
                    {
        model->getSettings().language = language;
        model->settingsChanged();
        settle();

        // the keyboard's marks: the navigation, a chip, a card and its button, a field, the
        // settings' controls, the panel's close button and the dialog's button
        showPage (0);
        screen->grabKeyboardFocus();
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "navigation"));
        press (juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "navigation-moved"));
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "account-line"));
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "search"));
        press (tab);
        press (tab);
        press (juce::KeyPress (juce::KeyPress::rightKey));
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "chip"));
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "card"));
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "card-button"));

        // from the navigation item: the account line, then the language
        showPage (3);
        press (tab);
        press (tab);
        EXPECT_EQ (focused(), &screen->getSettingsPage().getContent().language);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "settings-language"));

        showPage (0);
        screen->getProductPanel().show ("ember-drive");
        waitFor ([&] { return ! screen->getProductPanel().isSliding(); });
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "panel-close"));
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "panel-action"));
        press (escape);
        waitFor ([&] { return ! screen->getProductPanel().isVisible(); });

        showPage (2);
        screen->getAccountPage().getContent().signOut.triggerClick();
        settle();
        press (tab);
        EXPECT_TRUE (saveToGallery (*screen, "keyboard", "dialog-cancel"));
        press (escape);
        showPage (0); });
}
} // namespace dorva::ui
