// The account page in a real window over the real model, signed in to the reference server: the
// account the server answers with, the avatar's letter and the cut lines read back from the
// rendered page, signing out through the window's dialog for real, and the gallery.

#include "ServerTestSupport.h"
#include "SignedInViews.h"

#include "model/Session.h"
#include "ui/AccountView.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <tuple>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using dorva::test::object;
    using dorva::test::ServerUnderTest;

    const ServerUnderTest server { juce::File (ORLVANE_UI_SERVER_STATE) };

    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    /** The page with the window's dialog above it, as the main component stacks them. */
    struct Screen : public juce::Component
    {
        Screen (Dorva& model, bool withOpener)
            : account (model, withOpener ? AccountView::DialogOpener ([this] (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)
                                                                      { dialog.open (title, text, std::move (options)); })
                                         : AccountView::DialogOpener())
        {
            addAndMakeVisible (account);
            addChildComponent (dialog);
        }

        void resized() override
        {
            account.setBounds (getLocalBounds());
            dialog.setBounds (getLocalBounds());
        }

        AccountView account;
        Dialog dialog;
    };

    /** The page's width in the program's window of 1100: the sidebar takes 248. */
    constexpr int pageWidth = 852, pageHeight = 720;

    /** What the server answers for the account, until the test ends. */
    void answerAccount (const juce::String& email, const juce::String& name)
    {
        server.overrideAnswer ("account", object ({ { "answer", "status" }, { "status", 200 }, { "body", object ({ { "account", object ({ { "email", email }, { "name", name } }) } }) } }), 0);
    }

    /** Whether the server still takes the token: its account answer with it. */
    ApiResult accountWith (const juce::String& token)
    {
        Api control (server.apiBase());
        control.setToken (token);
        return control.get ("account");
    }

    class AccountViewTest : public SignedInViews<Screen>
    {
    protected:
        void SetUp() override
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.openInBrowser = [this] (const juce::String& address)
            {
                opened.add (address);
                return true;
            };
            ASSERT_NO_FATAL_FAILURE (signIn (o, "account"));
            show (true);
        }

        void show (bool withOpener, int width = pageWidth, int height = pageHeight)
        {
            showScreen (std::make_unique<Screen> (*model, withOpener), width, height);
        }

        /** Lets the server answer with this account and waits for the refresh that brings it. */
        void useAccount (const juce::String& address, const juce::String& name)
        {
            ASSERT_NO_FATAL_FAILURE (answerAccount (address, name));
            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0; }));
            ASSERT_EQ (model->getAccount(), (Account { address, name }));
            settle();
        }

        AccountView& view() { return screen->account; }
        AccountView::Content& page() { return view().getContent(); }

        /** The page as it is drawn now. */
        juce::Image render() { return paintNow (page()); }

        juce::StringArray opened;
    };

    /** Whether any pixel in the area is as light as text (the card's panel is nearly black). */
    bool hasTextPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (pixels.getPixelColour (x, y).getBrightness() > 0.4f)
                    return true;

        return false;
    }
} // namespace

//==============================================================================
TEST_F (AccountViewTest, TheCardShowsTheNameAndAddressOrTheAddressAndTheKindOfAccount)
{
    // a new account has no name: the address the user signed in with comes first
    EXPECT_EQ (model->getAccount().name, "");
    EXPECT_EQ (page().lines().first, email);
    EXPECT_EQ (page().lines().second, "Orlvane Audio account");

    const struct
    {
        const char* what;
        juce::String email, name;
        const char* language;
        juce::String first, second;
    } cases[] = {
        { "a name", "anna.nowak@example.com", "Anna Nowak", "en", "Anna Nowak", "anna.nowak@example.com" },
        { "a name in Polish", "anna.nowak@example.com", utf8 ("Anna \xc5\x81\xc4\x85"
                                                              "cka"),
          "pl",
          utf8 ("Anna \xc5\x81\xc4\x85"
                "cka"),
          "anna.nowak@example.com" },
        { "only an address", "jan@example.com", "", "en", "jan@example.com", "Orlvane Audio account" },
        { "only an address in Polish", "jan@example.com", "", "pl", "jan@example.com", "Konto Orlvane Audio" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setLanguage (c.language);
        ASSERT_NO_FATAL_FAILURE (useAccount (c.email, c.name));
        EXPECT_EQ (page().lines().first, c.first);
        EXPECT_EQ (page().lines().second, c.second);
        EXPECT_EQ (page().signOut.getButtonText(), juce::String (c.language) == "pl" ? utf8 ("Wyloguj si\xc4\x99") : "Sign out");
    }
}

TEST_F (AccountViewTest, TheAvatarShowsTheAddresssFirstLetterInCapitals)
{
    const auto card = page().accountCard;
    // inside the circle of 56, clear of its smoothed edge
    const auto circle = juce::Rectangle<int> (card.getX() + 24, card.getCentreY() - 28, 56, 56).reduced (10);

    const auto avatarOf = [&] (const juce::String& address)
    {
        useAccount (address, "Ewa");
        return render().getClippedImage (circle).createCopy();
    };

    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                    return false;

        return true;
    };

    const auto lower = avatarOf (utf8 ("\xc5\x82ucja@example.com")); // ł
    const auto capital = avatarOf (utf8 ("\xc5\x81ucja@example.com")); // Ł
    const auto plainL = avatarOf ("lucja@example.com");
    const auto other = avatarOf ("anna@example.com");

    EXPECT_TRUE (same (lower, capital)) << "\"ł\" is drawn as \"Ł\"";
    EXPECT_FALSE (same (lower, plainL)) << "\"Ł\", not \"L\"";
    EXPECT_FALSE (same (lower, other)) << "the letter is drawn at all";
}

TEST_F (AccountViewTest, ALongNameOrAddressIsCutBeforeTheAccountPageButton)
{
    const auto longName = juce::String ("Maximilian Alexander Wojciechowski-Brzeczyszczykiewicz of Hohenzollern-Sigmaringen");
    const auto longAddress = juce::String ("maximilian.alexander.wojciechowski-brzeczyszczykiewicz@hohenzollern-sigmaringen.example.com");

    for (const auto width : { pageWidth, 1200, 640 })
    {
        SCOPED_TRACE (width);
        HarnessWindow::get().resize (width, pageHeight);

        for (const auto& name : { longName, juce::String() })
        {
            SCOPED_TRACE (name.isEmpty() ? "the address first" : "the name first");
            ASSERT_NO_FATAL_FAILURE (useAccount (longAddress, name));

            const auto column = page().textColumn.toNearestInt();
            const auto button = page().accountPage.getBounds();
            ASSERT_EQ (column.getRight(), button.getX() - 16);
            ASSERT_GT (column.getWidth(), 60);

            const auto image = render();
            const auto centre = page().accountCard.getCentreY();

            // without a name the second line is the short "Orlvane Audio account"
            const auto secondIsLong = name.isNotEmpty();

            for (const auto& [what, top, height, isLong] : { std::tuple { "first line", centre - 24, 26, true }, std::tuple { "second line", centre + 2, 22, secondIsLong } })
            {
                SCOPED_TRACE (what);
                // nothing of the line between its column and the button, but a long text goes on
                // to near the column's end: it is cut there, with its ellipsis
                EXPECT_FALSE (hasTextPixels (image, { column.getRight(), top, button.getX() - column.getRight(), height }));
                EXPECT_EQ (hasTextPixels (image, { column.getRight() - 24, top, 24, height }), isLong);
            }
        }
    }
}

TEST_F (AccountViewTest, TheLayoutFollowsTheWidthAndScrollsWhenShort)
{
    using R = juce::Rectangle<int>;

    const struct
    {
        int width, height, cardWidth;
        bool scrolls;
    } sizes[] = {
        { pageWidth, pageHeight, 762, false }, // the program's window of 1100 × 720
        { 1200, 900, 880, false }, // wide: the card stops at 880
        { 600, 400, 510, false }, // narrow: W − 80 of the content's width
        { pageWidth, 200, 762, true }, // shorter than the page's 270
    };

    for (const auto& s : sizes)
    {
        SCOPED_TRACE (juce::String (s.width) + " x " + juce::String (s.height));
        HarnessWindow::get().resize (s.width, s.height);
        auto& c = page();
        const auto right = 40 + s.cardWidth - 24;

        EXPECT_EQ (view().getViewport().getBounds(), R (0, 0, s.width, s.height));
        EXPECT_EQ (c.getWidth(), s.width - 10);
        EXPECT_EQ (c.getHeight(), juce::jmax (270, s.height));
        EXPECT_EQ (view().getViewport().getVerticalScrollBar().isVisible(), s.scrolls);
        EXPECT_FALSE (view().getViewport().getHorizontalScrollBar().isVisible());

        // the card's centre is at 174
        EXPECT_EQ (c.accountCard, R (40, 118, s.cardWidth, 112));
        EXPECT_EQ (c.signOut.getBounds(), R (right - c.signOut.getIdealWidth(), 154, c.signOut.getIdealWidth(), 40));
        EXPECT_EQ (c.accountPage.getBounds(), R (c.signOut.getX() - 16 - c.accountPage.getIdealWidth(), 157, c.accountPage.getIdealWidth(), 34));
        EXPECT_EQ (c.textColumn.getX(), 138.0f);
        EXPECT_EQ (c.textColumn.getRight(), (float) c.accountPage.getX() - 16.0f);
    }

    // in Polish the buttons take their Polish widths at once
    const auto englishWidth = page().signOut.getWidth();
    model->getSettings().language = "pl";
    model->settingsChanged();
    settle();
    EXPECT_EQ (page().signOut.getButtonText(), utf8 ("Wyloguj si\xc4\x99"));
    EXPECT_EQ (page().signOut.getWidth(), page().signOut.getIdealWidth());
    EXPECT_NE (page().signOut.getWidth(), englishWidth);
    EXPECT_EQ (page().accountPage.getRight(), page().signOut.getX() - 16);
}

TEST_F (AccountViewTest, AccountPageOpensTheCataloguesAccountPage)
{
    ASSERT_TRUE (model->getAccountUrl().isNotEmpty());
    HarnessWindow::get().click (page().accountPage);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], model->getAccountUrl());
    EXPECT_EQ (model->getState(), SignInState::signedIn);
}

//==============================================================================
TEST_F (AccountViewTest, SignOutInTheDialogSignsOutHereAndAtTheServer)
{
    const auto token = loadSession().token;
    ASSERT_TRUE (token.isNotEmpty());
    ASSERT_TRUE (sessionFile().existsAsFile());
    ASSERT_TRUE (accountWith (token).isSuccess());

    HarnessWindow::get().click (page().signOut);
    auto& dialog = screen->dialog;
    ASSERT_TRUE (dialog.isVisible());
    ASSERT_EQ (dialog.getOptionButtons().size(), 1);
    auto& option = *dialog.getOptionButtons()[0];
    EXPECT_EQ (option.getButtonText(), "Sign out");
    EXPECT_EQ (option.getKind(), orlvane::ui::DorvaButton::Kind::secondary);
    EXPECT_EQ (model->getState(), SignInState::signedIn) << "nothing before the answer";

    HarnessWindow::get().click (option);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (model->getState(), SignInState::signedOut);
    EXPECT_FALSE (sessionFile().exists()) << "session.dat is gone";
    EXPECT_TRUE (model->getProducts().empty());

    // the server is told in the background: the old token is refused from then on
    ApiResult answer;
    EXPECT_TRUE (waitFor ([&]
                          {
                              answer = accountWith (token);
                              return ! answer.isSuccess(); }));
    EXPECT_EQ (answer.error, "invalid_session") << answer.status << " " << answer.message;
}

TEST_F (AccountViewTest, EveryOtherWayOutOfTheDialogLeavesTheAccountSignedIn)
{
    const auto token = loadSession().token;
    const auto sessionBytes = sessionFile().loadFileAsString();
    auto& dialog = screen->dialog;

    const struct
    {
        const char* what;
        std::function<void()> dismiss;
    } ways[] = {
        { "Cancel", [&]
          { HarnessWindow::get().click (dialog.getCancelButton()); } },
        { "Escape", [&]
          { HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "a click outside the box", [&]
          { HarnessWindow::get().clickAt ({ 20.0f, 20.0f }); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        HarnessWindow::get().click (page().signOut);
        ASSERT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.getCancelButton().getButtonText(), "Cancel");

        way.dismiss();
        settle (200);
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_EQ (model->getState(), SignInState::signedIn);
        EXPECT_EQ (sessionFile().loadFileAsString(), sessionBytes);
        EXPECT_FALSE (model->getProducts().empty());
    }

    EXPECT_TRUE (accountWith (token).isSuccess()) << "the server still takes the session";

    // a page without a dialog to ask in does nothing at all
    show (false);
    HarnessWindow::get().click (page().signOut);
    settle (200);
    EXPECT_FALSE (screen->dialog.isVisible());
    EXPECT_EQ (model->getState(), SignInState::signedIn);
    EXPECT_TRUE (sessionFile().existsAsFile());
}

//==============================================================================
TEST_F (AccountViewTest, Gallery)
{
    inEachLanguage ([&] (const juce::String& language)
                    {
                        model->getSettings().language = language;
                        model->settingsChanged();
                        HarnessWindow::get().resize (pageWidth, pageHeight);
                        ASSERT_NO_FATAL_FAILURE (useAccount ("anna.nowak@example.com", utf8 ("Anna \xc5\x81\xc4\x85" "cka")));
                        EXPECT_TRUE (saveToGallery (*screen, "account", "named"));

                        ASSERT_NO_FATAL_FAILURE (useAccount (utf8 ("\xc5\x82ucja@example.com"), {}));
                        EXPECT_TRUE (saveToGallery (*screen, "account", "address-only"));

                        ASSERT_NO_FATAL_FAILURE (useAccount ("maximilian.alexander.wojciechowski@hohenzollern-sigmaringen.example.com",
                                                             "Maximilian Alexander Wojciechowski-Brzeczyszczykiewicz"));
                        HarnessWindow::get().resize (640, pageHeight);
                        EXPECT_TRUE (saveToGallery (*screen, "account", "long-name-narrow"));

                        HarnessWindow::get().resize (pageWidth, pageHeight);
                        HarnessWindow::get().click (page().signOut);
                        ASSERT_TRUE (screen->dialog.isVisible());
                        EXPECT_TRUE (saveToGallery (*screen, "account", "sign-out-question"));
                        screen->dialog.close(); });
}
} // namespace dorva::ui
