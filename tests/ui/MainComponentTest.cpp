// The main component in a real window over the real model, signed in to the reference server:
// the two screens, navigation through real clicks on the sidebar, the Updates pill over user
// receipts in the prefix's registry, a narrow window, signing out with the panel open, links,
// the server going away and coming back, the program's new version, and the gallery of every
// page in both languages.

#include "ServerTestSupport.h"
#include "SignedInViews.h"

#include "base/ProgramConstants.h"
#include "install/InstalledScan.h"
#include "kit/Palette.h"
#include "model/Session.h"
#include "platform/Registry.h"
#include "ui/ImageCache.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using dorva::test::object;
    using dorva::test::ServerUnderTest;
    using orlvane::ui::Palette;
    using platform::RegistryHive;

    const ServerUnderTest server { juce::File (ORLVANE_UI_SERVER_STATE) };
    const juce::String programCode ("orlvane-audio-manager");

    /** Lets the catalogue offer one of the program's releases (empty: the newest). */
    void offerProgram (const juce::String& version)
    {
        Api control (server.apiBase());
        const auto result = control.post ("test/offer", object ({ { "product", programCode }, { "version", version } }));
        ASSERT_TRUE (result.isSuccess()) << result.error << " " << result.message;
    }

    /** Receipts in the current user's registry, as a vendor installer run for this user leaves
        them; taken away again with the keys this made. */
    class UserReceipts
    {
    public:
        UserReceipts()
            : vendorKeyExisted (platform::registryKeyExists (RegistryHive::currentUser, vendorKey))
            , receiptsKeyExisted (platform::registryKeyExists (RegistryHive::currentUser, receiptsKey))
        {
        }

        ~UserReceipts()
        {
            for (const auto& code : written)
                platform::deleteRegistryKey (RegistryHive::currentUser, juce::String (receiptsKey) + "\\" + code);

            if (! receiptsKeyExisted)
                platform::deleteRegistryKey (RegistryHive::currentUser, receiptsKey);

            if (! vendorKeyExisted)
                platform::deleteRegistryKey (RegistryHive::currentUser, vendorKey);
        }

        void write (const juce::String& code, const juce::String& version)
        {
            ASSERT_FALSE (platform::registryKeyExists (RegistryHive::currentUser, juce::String (receiptsKey) + "\\" + code)) << code;
            const auto receipt = juce::JSON::toString (object ({ { "product", code }, { "name", code }, { "version", version } }), true);
            ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, juce::String (receiptsKey) + "\\" + code, "receipt", receipt));
            written.add (code);
        }

    private:
        static constexpr const char* vendorKey = "Software\\Orlvane Audio";
        const bool vendorKeyExisted, receiptsKeyExisted;
        juce::StringArray written;

        JUCE_DECLARE_NON_COPYABLE (UserReceipts)
    };

    /** The colour of one pixel of a picture. */
    juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    constexpr int windowWidth = 1100, windowHeight = 720;

    class MainComponentTest : public SignedInViews<MainComponent>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (offerProgram (programVersion));
            ASSERT_NO_FATAL_FAILURE (signIn (options(), "main"));
            showScreen (std::make_unique<MainComponent> (*model), windowWidth, windowHeight);
        }

        void TearDown() override
        {
            SignedInViews::TearDown();

            Api control (server.apiBase());
            control.post ("test/offer", object ({ { "product", programCode } }));
        }

        Dorva::Options options()
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.holdJobs = true;
            o.quit = [this]
            { ++quits; };
            // the program's update reaches a runner that declines it, so nothing is run
            o.runJob = [] (const std::vector<JobItem>& items, const JobProgress&)
            {
                JobResult result;
                result.codes.assign (items.size(), -1);
                result.error = "declined";
                return result;
            };
            return o;
        }

        /** Refreshes the model and waits for the answer. */
        void refreshed()
        {
            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0; }));
            settle();
        }

        /** The navigation item of a page, as the last paint placed it. */
        juce::Rectangle<float> itemOf (int page)
        {
            paintNow (*screen);

            for (const auto& hit : screen->getNavigationHits())
                if (hit.page == page)
                    return hit.bounds;

            ADD_FAILURE() << "no item for page " << page;
            return {};
        }

        void clickItem (int page) { HarnessWindow::get().clickAt (itemOf (page).getCentre()); }

        /** Opens a product through a click on its card on the Library page and lets it slide in. */
        void openThroughItsCard (const juce::String& code)
        {
            ASSERT_EQ (screen->getCurrentPage(), MainComponent::libraryPage);

            for (auto& card : screen->getLibraryPage().getCards())
            {
                if (card->getProduct().code == code)
                {
                    HarnessWindow::get().click (*card, juce::Point<float> ((float) card->getWidth() / 2.0f, 40.0f));
                    break;
                }
            }

            ASSERT_TRUE (screen->getProductPanel().isVisible()) << "no card of " << code;
            ASSERT_EQ (screen->getProductPanel().getProductCode(), code);
            ASSERT_TRUE (waitFor ([&]
                                  { return ! screen->getProductPanel().isSliding(); }));
        }

        /** Which of the pages are visible, as a set of page numbers. */
        juce::Array<int> visiblePages()
        {
            juce::Array<int> shown;
            const juce::Component* pages[] = { &screen->getLibraryPage(), &screen->getUpdatesPage(), &screen->getAccountPage(), &screen->getSettingsPage() };

            for (int i = 0; i < 4; ++i)
                if (pages[i]->isVisible())
                    shown.add (i);

            return shown;
        }

        std::atomic<int> quits { 0 };
    };
} // namespace

//==============================================================================
TEST_F (MainComponentTest, TheSignInScreenWhileSignedOutTheSidebarAndAPageWhileSignedIn)
{
    // the children back to front, the toasts topmost; the sidebar's controls beside the update button
    const juce::Component* order[] = { &screen->getSignInView(), &screen->getLibraryPage(), &screen->getUpdatesPage(), &screen->getAccountPage(), &screen->getSettingsPage(), &screen->getNavigationItem (0), &screen->getNavigationItem (1), &screen->getNavigationItem (2), &screen->getNavigationItem (3), &screen->getAccountLine(), &screen->getUpdateButton(), &screen->getProductPanel(), &screen->getDialog(), &screen->getToasts() };
    ASSERT_EQ (screen->getNumChildComponents(), (int) std::size (order));

    for (int i = 0; i < (int) std::size (order); ++i)
        EXPECT_EQ (screen->getChildComponent (i), order[i]) << i;

    const auto checkSignedIn = [&]
    {
        EXPECT_FALSE (screen->getSignInView().isVisible());
        EXPECT_EQ (visiblePages(), juce::Array<int> { screen->getCurrentPage() });
        EXPECT_TRUE (screen->getToasts().isVisible());
        EXPECT_FALSE (screen->getDialog().isVisible());
        EXPECT_FALSE (screen->getUpdateButton().isVisible()) << "no newer program is offered";
        // the sidebar is drawn: its right edge
        EXPECT_EQ (pixel (paintNow (*screen), 247, 400), Palette::line);
    };

    EXPECT_EQ (screen->getCurrentPage(), MainComponent::libraryPage);
    checkSignedIn();

    model->signOut();
    settle();
    EXPECT_TRUE (screen->getSignInView().isVisible());
    EXPECT_TRUE (visiblePages().isEmpty());
    EXPECT_TRUE (screen->getToasts().isVisible());
    EXPECT_FALSE (screen->getUpdateButton().isVisible());

    // the sign-in screen covers the window; the component itself draws no sidebar under it
    juce::Image own (juce::Image::ARGB, windowWidth, windowHeight, true);
    {
        juce::Graphics g (own);
        screen->paint (g);
    }
    EXPECT_EQ (pixel (own, 247, 400), Palette::window);

    ASSERT_NO_FATAL_FAILURE (dorva::test::signIn (*model, server, email));
    settle();
    checkSignedIn();
}

TEST_F (MainComponentTest, AClickOnEachItemShowsItsPageAndClosesAnOpenPanel)
{
    const juce::Rectangle<int> contentArea (248, 0, windowWidth - 248, windowHeight);

    for (const auto page : { 1, 2, 3, 0, 0 })
    {
        SCOPED_TRACE (page);
        const auto from = screen->getCurrentPage();

        // a product open over the page the click leaves
        screen->getProductPanel().show ("aurora-reverb");
        ASSERT_TRUE (waitFor ([&]
                              { return ! screen->getProductPanel().isSliding(); }));
        ASSERT_TRUE (screen->getProductPanel().isVisible());

        // the pointer over the item lights it and shows the hand (coming from the page: the
        // item's button hears it enter)
        const auto item = itemOf (page);
        HarnessWindow::get().moveTo ({ 600.0f, 300.0f });
        HarnessWindow::get().moveTo (item.getCentre());
        EXPECT_EQ (screen->getHoveredItem(), page);
        EXPECT_EQ (screen->getNavigationItem (page).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        HarnessWindow::get().clickAt (item.getCentre());
        EXPECT_EQ (screen->getCurrentPage(), page) << "from " << from;
        EXPECT_EQ (visiblePages(), juce::Array<int> { page });
        EXPECT_TRUE (screen->getProductPanel().isClosing()) << "the panel slides out, also on the page already shown";

        const juce::Component* pages[] = { &screen->getLibraryPage(), &screen->getUpdatesPage(), &screen->getAccountPage(), &screen->getSettingsPage() };
        EXPECT_EQ (pages[page]->getBounds(), contentArea);

        ASSERT_TRUE (waitFor ([&]
                              { return ! screen->getProductPanel().isVisible(); }));
    }

    // between the items, and off the sidebar, nothing is lit
    const auto gap = itemOf (1).getBottomLeft().translated (40.0f, 2.0f);
    HarnessWindow::get().moveTo (gap);
    EXPECT_EQ (screen->getHoveredItem(), -1);
    EXPECT_EQ (screen->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << "the sidebar between the items";
    HarnessWindow::get().moveTo (itemOf (2).getCentre());
    EXPECT_EQ (screen->getHoveredItem(), 2);
    HarnessWindow::get().moveTo ({ 600.0f, 300.0f });
    EXPECT_EQ (screen->getHoveredItem(), -1);

    // a click between the items changes nothing
    HarnessWindow::get().clickAt (gap);
    EXPECT_EQ (screen->getCurrentPage(), 0);
}

TEST_F (MainComponentTest, TheUpdatesPillCountsTheProductsWithAnUpdate)
{
    // products with a release, as the server describes them, copied under codes of this test
    Api api (server.apiBase());
    api.setToken (loadSession().token);
    const auto real = api.get ("catalog", { { "platform", "windows" }, { "lang", "en" } });
    ASSERT_TRUE (real.isSuccess());

    juce::var sample;
    for (const auto& entry : *real.json["products"].getArray())
        if (entry["release"].isObject() && entry["status"].toString().isEmpty())
            sample = entry;
    ASSERT_TRUE (sample.isObject());

    const auto copyAs = [&] (int i)
    {
        auto copy = juce::JSON::parse (juce::JSON::toString (sample));
        const auto code = "pill-product-" + juce::String (i);
        copy.getDynamicObject()->setProperty ("code", code);
        copy.getDynamicObject()->setProperty ("slug", code);
        copy.getDynamicObject()->setProperty ("name", "Pill " + juce::String (i));
        return copy;
    };

    // ten of them installed for this user in a version older than every release
    UserReceipts receipts;
    for (int i = 0; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE (receipts.write ("pill-product-" + juce::String (i), "0.0.1"));
    model->refreshInstalled();

    const auto item = itemOf (MainComponent::updatesPage).toNearestInt();
    const auto middle = item.getY() + 11 + 11;
    const auto right = item.getRight();

    const struct
    {
        int installedShown; // how many of the ten the catalogue holds
        bool wide, narrow;
    } cases[] = { { 0, false, false }, { 9, false, true }, { 10, true, true }, { 1, false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.installedShown);
        auto answer = juce::JSON::parse (juce::JSON::toString (real.json));
        auto* products = answer["products"].getArray();
        for (int i = 0; i < c.installedShown; ++i)
            products->add (copyAs (i));

        ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("catalog", object ({ { "answer", "status" }, { "status", 200 }, { "body", answer } }), 0));
        ASSERT_NO_FATAL_FAILURE (refreshed());
        ASSERT_EQ ((int) model->getProducts().size(), products->size());
        EXPECT_EQ (screen->updateCount(), c.installedShown);

        // the pill is centred 24 left of the item's right edge: 24 wide up to 9, 30 from 10
        const auto picture = paintNow (*screen);
        EXPECT_EQ (pixel (picture, right - 24 - 15 + 1, middle) == Palette::accent, c.wide) << "a 30-pixel pill";
        EXPECT_EQ (pixel (picture, right - 24 - 12 + 1, middle) == Palette::accent, c.narrow) << "a pill at all";
        EXPECT_NE (pixel (picture, right - 24 - 15 - 1, middle), Palette::accent) << "nothing wider";
    }
}

TEST_F (MainComponentTest, ANarrowWindowGivesTheSidebarTheWholeWidth)
{
    ASSERT_NO_FATAL_FAILURE (offerProgram ({}));
    ASSERT_NO_FATAL_FAILURE (refreshed());
    ASSERT_TRUE (screen->getUpdateButton().isVisible());

    for (const auto width : { windowWidth, 249, 248, 200 })
    {
        SCOPED_TRACE (width);
        HarnessWindow::get().resize (width, windowHeight);
        const auto sidebar = juce::jmin (width, 248);
        const juce::Rectangle<int> whole (0, 0, width, windowHeight), content (sidebar, 0, width - sidebar, windowHeight);

        for (auto* c : std::initializer_list<juce::Component*> { &screen->getSignInView(), &screen->getDialog(), &screen->getToasts() })
            EXPECT_EQ (c->getBounds(), whole);

        for (auto* c : std::initializer_list<juce::Component*> { &screen->getLibraryPage(), &screen->getUpdatesPage(), &screen->getAccountPage(), &screen->getSettingsPage(), &screen->getProductPanel() })
            EXPECT_EQ (c->getBounds(), content);

        EXPECT_EQ (screen->getUpdateButton().getBounds(), juce::Rectangle<int> (34, windowHeight - 150, sidebar - 68, 34));

        // the sidebar's right edge is the window's
        const auto picture = paintNow (*screen);
        EXPECT_EQ (pixel (picture, sidebar - 1, 400), Palette::line);

        for (const auto& hit : screen->getNavigationHits())
            EXPECT_EQ (hit.bounds.getWidth(), (float) sidebar - 32.0f);
    }
}

TEST_F (MainComponentTest, SigningOutWithThePanelOpenHidesItAtOnce)
{
    const struct
    {
        const char* what;
        std::function<void()> signOut;
    } ways[] = {
        { "sign-out", [&]
          { model->signOut(); } },
        { "the server ended the session", [&]
          {
              Api control (server.apiBase());
              ASSERT_TRUE (control.post ("test/revoke", object ({ { "email", email } })).isSuccess());
              model->refresh();
              ASSERT_TRUE (waitFor ([&]
                                    { return model->getState() == SignInState::signedOut; }));
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        ASSERT_NO_FATAL_FAILURE (openThroughItsCard ("aurora-reverb"));

        way.signOut();
        settle();
        EXPECT_FALSE (screen->getProductPanel().isVisible());
        EXPECT_FALSE (screen->getProductPanel().isSliding());
        EXPECT_TRUE (screen->getProductPanel().getProductCode().isEmpty());
        EXPECT_TRUE (screen->getSignInView().isVisible());

        ASSERT_NO_FATAL_FAILURE (dorva::test::signIn (*model, server, email));
        settle();
        EXPECT_FALSE (screen->getProductPanel().isVisible()) << "it does not come back";
    }
}

TEST_F (MainComponentTest, SignOutOnTheAccountPageBringsBackTheSignInScreen)
{
    clickItem (MainComponent::accountPage);
    ASSERT_TRUE (screen->getAccountPage().isVisible());

    HarnessWindow::get().click (screen->getAccountPage().getContent().signOut);
    ASSERT_TRUE (screen->getDialog().isVisible());
    ASSERT_EQ (screen->getDialog().getOptionButtons().size(), 1);
    HarnessWindow::get().click (*screen->getDialog().getOptionButtons()[0]);

    EXPECT_EQ (model->getState(), SignInState::signedOut);
    EXPECT_FALSE (sessionFile().exists());
    EXPECT_TRUE (screen->getSignInView().isVisible());
    EXPECT_TRUE (visiblePages().isEmpty());

    // the page survives: signed in again, the account page is shown
    ASSERT_NO_FATAL_FAILURE (dorva::test::signIn (*model, server, email));
    settle();
    EXPECT_EQ (visiblePages(), juce::Array<int> { MainComponent::accountPage });
}

TEST_F (MainComponentTest, ALinkToAKnownProductOpensItOnTheLibraryPageAndAnUnknownOneChangesNothing)
{
    clickItem (MainComponent::settingsPage);
    ASSERT_EQ (screen->getCurrentPage(), MainComponent::settingsPage);

    model->handleLink ("orlvane://product/tidal-delay");
    settle();
    EXPECT_EQ (screen->getCurrentPage(), MainComponent::libraryPage);
    EXPECT_EQ (visiblePages(), juce::Array<int> { MainComponent::libraryPage });
    EXPECT_TRUE (screen->getProductPanel().isVisible());
    EXPECT_EQ (screen->getProductPanel().getProductCode(), "tidal-delay");
    EXPECT_GT (screen->getIndexOfChildComponent (&screen->getToasts()), screen->getIndexOfChildComponent (&screen->getProductPanel()));
    ASSERT_TRUE (waitFor ([&]
                          { return ! screen->getProductPanel().isSliding() && model->getBusy() == 0; }));

    // another page, nothing open: a product the catalogue does not have changes nothing
    clickItem (MainComponent::accountPage);
    ASSERT_TRUE (waitFor ([&]
                          { return ! screen->getProductPanel().isVisible(); }));

    model->handleLink ("orlvane://product/no-such-product");
    settle();
    ASSERT_TRUE (waitFor ([&]
                          { return model->getBusy() == 0; }));
    settle();
    EXPECT_EQ (screen->getCurrentPage(), MainComponent::accountPage);
    EXPECT_FALSE (screen->getProductPanel().isVisible());
    EXPECT_TRUE (model->takePendingProduct().isEmpty()) << "dropped, not kept for later";

    // a link that comes while signed out opens its product once the account is signed in
    model->signOut();
    settle();
    model->handleLink ("orlvane://product/ember-drive");
    settle();
    EXPECT_FALSE (screen->getProductPanel().isVisible());
    ASSERT_NO_FATAL_FAILURE (dorva::test::signIn (*model, server, email));
    settle();
    EXPECT_EQ (screen->getCurrentPage(), MainComponent::libraryPage);
    EXPECT_TRUE (screen->getProductPanel().isVisible());
    EXPECT_EQ (screen->getProductPanel().getProductCode(), "ember-drive");
}

TEST_F (MainComponentTest, ALinkThatComesWhileADialogIsOpenLeavesTheDialogInFront)
{
    clickItem (MainComponent::accountPage);
    HarnessWindow::get().click (screen->getAccountPage().getContent().signOut);
    auto& dialog = screen->getDialog();
    auto& panel = screen->getProductPanel();
    ASSERT_TRUE (dialog.isVisible());

    model->handleLink ("orlvane://product/tidal-delay");
    settle();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getProductCode(), "tidal-delay");
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_GT (screen->getIndexOfChildComponent (&dialog), screen->getIndexOfChildComponent (&panel)) << "the question stays above the panel";
    EXPECT_GT (screen->getIndexOfChildComponent (&screen->getToasts()), screen->getIndexOfChildComponent (&dialog));
    EXPECT_TRUE (dialog.hasKeyboardFocus (true));
    ASSERT_TRUE (waitFor ([&]
                          { return ! panel.isSliding(); }));

    // what the user sees at the dialog's box is the dialog, and Escape answers the question
    auto* under = screen->getComponentAt (screen->getLocalPoint (&dialog, dialog.getBoxBounds().getCentre()).toInt());
    EXPECT_TRUE (under == &dialog || dialog.isParentOf (under));
    EXPECT_TRUE (saveToGallery (*screen, "main", "link-under-dialog"));
    HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (model->getState(), SignInState::signedIn) << "no option was chosen";
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (panel.isSliding()) << "the panel was not closed by that Escape";
}

TEST_F (MainComponentTest, TheOnlineDotFollowsTheServerGoingAwayAndComingBack)
{
    // the dot is 7 × 7 at (72, bottom − 44.5): its middle pixel is its colour
    const auto dotColour = [&]
    { return pixel (paintNow (*screen), 72 + 3, windowHeight - 44 + 3); };

    EXPECT_EQ (screen->connection().text, "Online");
    EXPECT_EQ (dotColour(), Palette::success);

    // while an answer is awaited
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("catalog", object ({ { "answer", "slow" }, { "ms", 1500 } })));
    model->refresh();
    settle();
    ASSERT_GT (model->getBusy(), 0);
    EXPECT_EQ (screen->connection().text, "Syncing...");
    EXPECT_EQ (dotColour(), Palette::accent);
    ASSERT_TRUE (waitFor ([&]
                          { return model->getBusy() == 0; }));
    settle();
    EXPECT_EQ (screen->connection().text, "Online");

    // the server drops every answer: offline, the library stays
    const auto products = model->getProducts().size();
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("catalog", object ({ { "answer", "drop" } }), 0));
    ASSERT_NO_FATAL_FAILURE (refreshed());
    EXPECT_FALSE (model->isOnline());
    EXPECT_EQ (screen->connection().text, "Offline");
    EXPECT_EQ (dotColour(), Palette::warning);
    EXPECT_EQ (model->getProducts().size(), products);

    setLanguage ("pl");
    EXPECT_EQ (screen->connection().text, juce::String (juce::CharPointer_UTF8 ("Brak po\xc5\x82\xc4\x85"
                                                                                "czenia")));
    setLanguage ("en");

    // and back
    server.clearOverrides();
    ASSERT_NO_FATAL_FAILURE (refreshed());
    EXPECT_TRUE (model->isOnline());
    EXPECT_EQ (screen->connection().text, "Online");
    EXPECT_EQ (dotColour(), Palette::success);
}

TEST_F (MainComponentTest, TheNewVersionCardAndItsButtonStartTheProgramsUpdate)
{
    EXPECT_FALSE (screen->getUpdateButton().isVisible());

    ASSERT_NO_FATAL_FAILURE (offerProgram ({}));
    ASSERT_NO_FATAL_FAILURE (refreshed());
    const auto latest = model->getLatestDorvaVersion();
    ASSERT_TRUE (latest.isNotEmpty());

    auto& button = screen->getUpdateButton();
    ASSERT_TRUE (button.isVisible());
    EXPECT_EQ (button.getButtonText(), "Update");
    EXPECT_TRUE (button.compact);
    EXPECT_EQ (button.getKind(), orlvane::ui::DorvaButton::Kind::primary);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (34, windowHeight - 150, 180, 34));

    // the card's outline, 1 pixel inset by half a pixel, runs along its left edge at x 18
    const auto picture = paintNow (*screen);
    EXPECT_NE (pixel (picture, 18, windowHeight - 160), pixel (picture, 12, windowHeight - 160));

    HarnessWindow::get().click (button);
    const auto* task = model->findTask (programCode);
    ASSERT_NE (task, nullptr) << "the click started the program's update";
    EXPECT_TRUE (task->selfUpdate);
    EXPECT_EQ (task->version, latest);
    ASSERT_TRUE (waitFor ([&]
                          { return model->findTask (programCode)->state == TaskState::failed; },
                          60000));
    EXPECT_EQ (quits.load(), 0);

    // the button follows the language at the next broadcast
    model->getSettings().language = "pl";
    model->settingsChanged();
    settle();
    EXPECT_EQ (button.getButtonText(), "Aktualizuj");
}

TEST_F (MainComponentTest, ADownloadsProgressRepaintsItsCardAndNotTheSidebarOrTheOtherCards)
{
    /** Lies over a part of the window, draws nothing and counts the paints that reach it: the
        window paints only what was made invalid, so a part left alone is never painted. */
    struct Probe : public juce::Component
    {
        Probe() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    const juce::String code = "aurora-reverb";
    const auto* product = model->findProduct (code);
    ASSERT_NE (product, nullptr);
    ASSERT_TRUE (product->release.has_value());
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("files/" + product->release->fileName, object ({ { "answer", "trickle" }, { "ms", 200 } })));

    auto& host = HarnessWindow::get().getHost();
    const auto& cards = screen->getLibraryPage().getCards();
    ProductCard* changing = nullptr;
    ProductCard* other = nullptr;

    for (auto& card : cards)
    {
        if (card->getProduct().code == code)
            changing = card.get();
        else if (other == nullptr && card->isShowing())
            other = card.get();
    }

    ASSERT_NE (changing, nullptr);
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (changing->isShowing());

    // every picture there (each one arriving repaints the cards), the pointer over the page's
    // title, away from every card and the sidebar
    waitFor ([&]
             {
                 for (const auto& p : model->getProducts())
                     if (p.image.isNotEmpty() && ! ImageCache::instance().get (p.image).isValid())
                         return false;
                 return true; },
             8000);
    HarnessWindow::get().moveTo ({ 700.0f, 12.0f });

    Probe sidebar, card, otherCard;
    sidebar.setBounds (0, 0, MainComponent::sidebarWidth, windowHeight);
    card.setBounds (host.getLocalArea (changing, changing->getLocalBounds()));
    otherCard.setBounds (host.getLocalArea (other, other->getLocalBounds()));

    for (auto* probe : { &sidebar, &card, &otherCard })
        host.addAndMakeVisible (probe);

    model->install (code);
    ASSERT_TRUE (waitFor ([&]
                          {
                              const auto* task = model->findTask (code);
                              return task != nullptr && task->state == TaskState::downloading && task->downloaded > 0 && model->getBusy() == 0; }));
    settle (100);
    // what showing the probes and starting the download made invalid is painted before counting
    HarnessWindow::get().peer().performAnyPendingRepaintsNow();

    for (auto* probe : { &sidebar, &card, &otherCard })
        probe->paints = 0;
    // the progress the card showed, while the download went on
    std::set<juce::int64> progress;
    waitFor ([&]
             {
                 const auto* task = model->findTask (code);
                 if (task == nullptr || task->state != TaskState::downloading)
                     return true;
                 progress.insert (task->downloaded);
                 return progress.size() >= 4; },
             20000);
    HarnessWindow::get().peer().performAnyPendingRepaintsNow();

    ASSERT_GE (progress.size(), 3u) << "the download went on through a few progress posts";
    EXPECT_GT (card.paints, 0) << "the card that changed is repainted";
    EXPECT_EQ (sidebar.paints, 0) << "nothing the sidebar shows changed";
    EXPECT_EQ (otherCard.paints, 0) << "another card did not change";

    model->cancel (code);
    settle (100);
}

//==============================================================================
TEST_F (MainComponentTest, Gallery)
{
    // one product installed for this user in an older version: the Updates page has a card
    UserReceipts receipts;
    ASSERT_NO_FATAL_FAILURE (receipts.write ("aurora-reverb", "0.9.0"));
    model->refreshInstalled();

    const auto waitForPictures = [&]
    {
        waitFor ([&]
                 {
                     for (const auto& p : model->getProducts())
                         if (p.image.isNotEmpty() && ! ImageCache::instance().get (p.image).isValid())
                             return false;
                     return true; },
                 8000);
        settle (100);
    };

    inEachLanguage ([&] (const juce::String& language)
                    {
                        model->getSettings().language = language;
                        model->settingsChanged();
                        ASSERT_NO_FATAL_FAILURE (offerProgram (programVersion));
                        ASSERT_NO_FATAL_FAILURE (refreshed());
                        waitForPictures();
                        ASSERT_EQ (screen->updateCount(), 1);

                        const struct
                        {
                            int page;
                            const char* state;
                            bool atScale2;
                        } pages[] = { { 0, "library", true }, { 1, "updates", false }, { 2, "account", false }, { 3, "settings", true } };

                        for (const auto& p : pages)
                        {
                            clickItem (p.page);
                            HarnessWindow::get().moveTo ({ 700.0f, 700.0f });
                            EXPECT_TRUE (saveToGallery (*screen, "main", p.state));
                            if (p.atScale2)
                            {
                                EXPECT_TRUE (saveToGallery (*screen, "main", p.state, 2.0f));
                            }
                        }

                        // the pointer over another item than the selected one
                        HarnessWindow::get().moveTo (itemOf (MainComponent::accountPage).getCentre());
                        ASSERT_EQ (screen->getHoveredItem(), MainComponent::accountPage);
                        EXPECT_TRUE (saveToGallery (*screen, "main", "settings-hover"));

                        clickItem (MainComponent::libraryPage);
                        ASSERT_NO_FATAL_FAILURE (openThroughItsCard ("aurora-reverb"));
                        waitForPictures();
                        EXPECT_TRUE (saveToGallery (*screen, "main", "panel"));
                        EXPECT_TRUE (saveToGallery (*screen, "main", "panel", 2.0f));
                        clickItem (MainComponent::libraryPage);
                        ASSERT_TRUE (waitFor ([&] { return ! screen->getProductPanel().isVisible(); }));

                        // a newer program offered
                        ASSERT_NO_FATAL_FAILURE (offerProgram ({}));
                        ASSERT_NO_FATAL_FAILURE (refreshed());
                        ASSERT_TRUE (screen->getUpdateButton().isVisible());
                        EXPECT_TRUE (saveToGallery (*screen, "main", "new-version"));
                        EXPECT_TRUE (saveToGallery (*screen, "main", "new-version", 2.0f));

                        // the server gone
                        ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("catalog", object ({ { "answer", "drop" } }), 0));
                        ASSERT_NO_FATAL_FAILURE (refreshed());
                        ASSERT_FALSE (model->isOnline());
                        EXPECT_TRUE (saveToGallery (*screen, "main", "offline"));
                        clickItem (MainComponent::updatesPage);
                        HarnessWindow::get().moveTo ({ 700.0f, 700.0f });
                        EXPECT_TRUE (saveToGallery (*screen, "main", "offline-updates"));
                        server.clearOverrides();

                        // a window narrower than the sidebar
                        HarnessWindow::get().resize (200, windowHeight);
                        EXPECT_TRUE (saveToGallery (*screen, "main", "narrow"));
                        HarnessWindow::get().resize (windowWidth, windowHeight);
                        ASSERT_NO_FATAL_FAILURE (refreshed());
                        ASSERT_TRUE (model->isOnline());

                        // the sign-out question over the account page, and the sign-in screen
                        clickItem (MainComponent::accountPage);
                        HarnessWindow::get().click (screen->getAccountPage().getContent().signOut);
                        ASSERT_TRUE (screen->getDialog().isVisible());
                        EXPECT_TRUE (saveToGallery (*screen, "main", "sign-out-question"));
                        HarnessWindow::get().click (*screen->getDialog().getOptionButtons()[0]);
                        ASSERT_TRUE (screen->getSignInView().isVisible());
                        EXPECT_TRUE (saveToGallery (*screen, "main", "signed-out"));

                        ASSERT_NO_FATAL_FAILURE (dorva::test::signIn (*model, server, email));
                        clickItem (MainComponent::libraryPage); });
}
} // namespace dorva::ui
