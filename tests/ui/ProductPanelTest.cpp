// The product panel over the real model signed in to the reference server, in a real window:
// its slide on the test's clock, the three ways out (Escape, the close button, a click on the
// scrim), another product while open, following the model until the product leaves the
// catalogue, and the content's buttons and installation rows for each kind of product.

#include "LibraryScreen.h"
#include "ServerTestSupport.h"
#include "SignedInViews.h"

#include "l10n/Formatting.h"
#include "model/Session.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using namespace test;

    constexpr int width = 1240, height = 820;

    class ProductPanels : public SignedInViews<LibraryScreen>
    {
    protected:
        void SetUp() override
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.holdJobs = true;
            ASSERT_NO_FATAL_FAILURE (signIn (o, "panel"));
            showScreen (std::make_unique<LibraryScreen> (*model), width, height);
            screen->waitForPictures();
        }

        void TearDown() override
        {
            SignedInViews::TearDown();
            Api (server.apiBase()).post ("test/offer", dorva::test::object ({ { "product", "aurora-reverb" } }));
        }

        ProductPanel& panel() { return screen->panel; }
        int panelX() { return panel().getViewport().getX(); }

        /** Moves the test's clock and lets the timer's tick run on it. */
        void advance (double ms)
        {
            screen->clockMs += ms;
            panel().tick();
        }

        void openFully (const juce::String& code)
        {
            screen->open (code);
            ASSERT_TRUE (panel().isVisible());
            screen->finishSlide();
            ASSERT_FALSE (panel().isSliding());
            ASSERT_EQ (panelX(), width - 540);
        }

        void refreshNow()
        {
            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0; }));
            settle();
        }
    };
} // namespace

TEST_F (ProductPanels, EscapeTheCloseButtonAndAClickOnTheScrimSlideItOutAndASecondEscapeChangesNothing)
{
    struct Way
    {
        const char* what;
        std::function<void (LibraryScreen&)> close;
    };

    const Way ways[] = {
        { "Escape", [] (LibraryScreen&)
          { HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "the close button", [] (LibraryScreen& s)
          { HarnessWindow::get().click (s.panel.getCloseButton()); } },
        { "a click on the scrim", [] (LibraryScreen&)
          { HarnessWindow::get().clickAt ({ 200.0f, 400.0f }); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        const auto closedBefore = screen->closedCalls;

        // the opening slide: t = 1 - (1 - p)^3 of the panel's 540
        screen->open ("aurora-reverb");
        ASSERT_TRUE (panel().isVisible());
        EXPECT_TRUE (panel().isSliding());
        EXPECT_EQ (panelX(), width);
        advance (110.0);
        EXPECT_FLOAT_EQ (panel().shownFraction(), 0.875f);
        EXPECT_EQ (panelX(), width - 472);
        advance (110.0);
        EXPECT_FALSE (panel().isSliding());
        EXPECT_EQ (panelX(), width - 540);
        EXPECT_TRUE (panel().hasKeyboardFocus (false));

        way.close (*screen);
        EXPECT_TRUE (panel().isClosing());
        EXPECT_TRUE (panel().isSliding());
        EXPECT_FLOAT_EQ (panel().shownFraction(), 1.0f);

        advance (55.0);
        const auto fraction = panel().shownFraction();
        EXPECT_FLOAT_EQ (fraction, 0.421875f);
        HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (panel().isClosing());
        EXPECT_FLOAT_EQ (panel().shownFraction(), fraction) << "the slide did not start again";

        advance (110.0);
        EXPECT_EQ (panelX(), width - 8);
        EXPECT_TRUE (panel().isVisible());
        EXPECT_EQ (screen->closedCalls, closedBefore);

        advance (55.0);
        EXPECT_FALSE (panel().isVisible());
        EXPECT_FALSE (panel().isSliding());
        EXPECT_TRUE (panel().getProductCode().isEmpty());
        EXPECT_EQ (screen->closedCalls, closedBefore + 1);
    }
}

TEST_F (ProductPanels, AnotherProductWhileOpenSwapsTheContentWithoutASlideAndScrollsToTheTop)
{
    HarnessWindow::get().resize (width, 520);
    ASSERT_NO_FATAL_FAILURE (openFully ("aurora-reverb"));
    ASSERT_GT (panel().getContent().getHeight(), panel().getViewport().getHeight()) << "the content scrolls";
    panel().getViewport().setViewPosition (0, 200);
    ASSERT_EQ (panel().getViewport().getViewPositionY(), 200);

    screen->open ("tidal-delay");
    EXPECT_FALSE (panel().isSliding());
    EXPECT_EQ (panelX(), width - 540);
    EXPECT_EQ (panel().getContent().getProduct().code, "tidal-delay");
    EXPECT_EQ (panel().getViewport().getViewPositionY(), 0);
    EXPECT_EQ (screen->closedCalls, 0);

    // while it is closing, a product slides it in again from the edge
    panel().close();
    advance (100.0);
    screen->open ("ember-drive");
    EXPECT_FALSE (panel().isClosing());
    EXPECT_TRUE (panel().isSliding());
    EXPECT_EQ (panelX(), width);
    screen->finishSlide();
    EXPECT_EQ (panelX(), width - 540);

    // an unknown code changes nothing
    screen->open ("no-such-product");
    EXPECT_EQ (panel().getProductCode(), "ember-drive");
    EXPECT_EQ (screen->closedCalls, 0);

    // hidden at once (the account was signed out): no slide, no closed callback, and the next
    // product slides in from the edge again
    panel().hideNow();
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE (panel().isSliding());
    EXPECT_TRUE (panel().getProductCode().isEmpty());
    EXPECT_EQ (screen->closedCalls, 0);
    screen->open ("tidal-delay");
    EXPECT_TRUE (panel().isSliding());
    EXPECT_EQ (panelX(), width);
}

TEST_F (ProductPanels, ItFollowsTheModelAndSlidesOutWhenTheProductLeavesTheCatalogue)
{
    const juce::String code = "aurora-reverb";
    ASSERT_NO_FATAL_FAILURE (openFully (code));
    EXPECT_TRUE (panel().getContent().getRowsText().contains ("Version  2.1.0")) << panel().getContent().getRowsText();

    // the server offers another release: the open panel shows it after the refresh
    Api control (server.apiBase());
    ASSERT_TRUE (control.post ("test/offer", dorva::test::object ({ { "product", code }, { "version", "2.0.0" } })).isSuccess());
    ASSERT_NO_FATAL_FAILURE (refreshNow());
    EXPECT_TRUE (panel().getContent().getRowsText().contains ("Version  2.0.0")) << panel().getContent().getRowsText();
    EXPECT_FALSE (panel().isClosing());

    // the server's catalogue no longer has it
    Api api (server.apiBase());
    api.setToken (loadSession().token);
    auto answer = api.get ("catalog", { { "platform", "windows" }, { "lang", "en" } }).json;
    juce::Array<juce::var> kept;
    for (const auto& p : *answer["products"].getArray())
        if (p["code"].toString() != code)
            kept.add (p);
    answer.getDynamicObject()->setProperty ("products", kept);
    server.overrideAnswer ("catalog", dorva::test::object ({ { "answer", "status" }, { "status", 200 }, { "body", answer } }));

    ASSERT_NO_FATAL_FAILURE (refreshNow());
    EXPECT_EQ (model->findProduct (code), nullptr);
    EXPECT_TRUE (panel().isClosing());
    EXPECT_TRUE (panel().isSliding());
    screen->finishSlide();
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (screen->closedCalls, 1);
}

//==============================================================================
TEST_F (ProductPanels, TheContentShowsTheButtonsAndRowsOfEachKindOfProduct)
{
    const auto vst3 = juce::String ("C:\\Program Files\\Common Files\\VST3\\Test Product.vst3");

    struct Case
    {
        const char* what;
        std::function<void (Product&)> make;
        juce::String primary; ///< empty: no primary button
        bool primaryEnabled, uninstall, productPage;
        juce::String rows;
    };

    const auto dated = juce::String::fromUTF8 ("1.2.0  \xc2\xb7  ") + formatIsoDate ("2024-03-05");
    const auto size = formatSize (3 * 1024 * 1024);

    const Case cases[] = {
        { "installed and up to date", [&] (Product& p)
          { p.installed->components.set ("vst3", vst3); },
          {},
          false,
          true,
          true,
          "Installed version  1.2.0\nNewest  " + dated + "\nDownload  " + size + "\nVST3  " + vst3 + "\n" },
        { "not installed", [] (Product& p)
          { p.installed.reset(); },
          "Install",
          true,
          false,
          true,
          "Version  " + dated + "\nDownload  " + size + "\n" },
        { "an update", [] (Product& p)
          { p.installed->version = "1.1.0"; },
          "Update",
          true,
          true,
          true,
          "Installed version  1.1.0\nNewest  " + dated + "\nDownload  " + size + "\n" },
        { "coming soon, no page", [] (Product& p)
          { p.installed.reset(); p.release.reset(); p.status = "coming-soon"; p.url.clear(); },
          "Product page",
          false,
          false,
          false,
          "Version  coming soon\n" },
        { "not for this system", [] (Product& p)
          { p.installed.reset(); p.release.reset(); p.url.clear(); },
          {},
          false,
          false,
          false,
          "Version  not available for this system yet\n" },
        { "not published yet, without a date", [] (Product& p)
          { p.installed.reset(); p.release->published = false; p.release->date.clear(); },
          "Install",
          true,
          false,
          true,
          "Version  1.2.0\nDownload  " + size + "\nRelease  not published yet (staff only)\n" },
    };

    ASSERT_NO_FATAL_FAILURE (openFully ("aurora-reverb"));
    auto& content = panel().getContent();
    ASSERT_EQ (content.getWidth(), 530);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Product p;
        p.code = "test-product";
        p.name = "Test Product";
        p.type = "plugin";
        p.url = "https://localhost/products/test-product";
        p.release = ProductRelease { "1.2.0", "2024-03-05", true, { "Faster start.", "New presets." }, "Test-Setup.exe", {}, 3 * 1024 * 1024 };
        InstalledProduct record;
        record.product = p.code;
        record.version = "1.2.0";
        record.valid = true;
        p.installed = record;
        c.make (p);
        content.setProduct (p);

        auto& primary = content.getPrimaryButton();
        EXPECT_EQ (primary.isVisible(), c.primary.isNotEmpty());
        EXPECT_FALSE (content.getSecondaryButton().isVisible()) << "Details has no place in the panel";
        EXPECT_EQ (content.getUninstallButton().isVisible(), c.uninstall);
        EXPECT_EQ (content.getProductPageButton().isVisible(), c.productPage);
        EXPECT_EQ (content.getRowsText(), c.rows);

        // the action row, or the state row in its place, and the card below it
        const auto rowHeight = c.primary.isNotEmpty() ? 44.0f : 30.0f;
        EXPECT_FLOAT_EQ (content.getStateRowY(), c.primary.isNotEmpty() ? -1.0f : 436.0f);
        const auto card = content.getCardBounds();
        EXPECT_FLOAT_EQ (card.getX(), 34.0f);
        EXPECT_FLOAT_EQ (card.getY(), 436.0f + rowHeight + 26.0f);
        EXPECT_FLOAT_EQ (card.getWidth(), 530.0f - 68.0f);

        if (c.primary.isNotEmpty())
        {
            EXPECT_EQ (primary.getButtonText(), c.primary);
            EXPECT_EQ (primary.isEnabled(), c.primaryEnabled);
            EXPECT_EQ (primary.getBounds(), juce::Rectangle<int> (34, 436, juce::jmax (primary.getIdealWidth(), 150), 44));
            EXPECT_NE (primary.getKind(), orlvane::ui::DorvaButton::Kind::quiet);
        }

        const auto buttonTop = (int) (card.getBottom() - 50.0f);
        auto& uninstall = content.getUninstallButton();
        auto& page = content.getProductPageButton();

        if (c.uninstall)
        {
            EXPECT_EQ (uninstall.getBounds(), juce::Rectangle<int> (44, buttonTop, uninstall.getIdealWidth(), 34));
        }

        if (c.productPage)
        {
            EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (c.uninstall ? uninstall.getRight() + 14 : 54, buttonTop, page.getIdealWidth(), 34));
        }

        EXPECT_GT ((float) content.getHeight(), card.getBottom() + 26.0f) << "the description and notes below the card";
    }
}

TEST_F (ProductPanels, Gallery)
{
    ASSERT_NO_FATAL_FAILURE (openFully ("tidal-delay"));
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "not-installed"));

    screen->open ("meridian-eq");
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "coming-soon"));

    // halfway out
    panel().close();
    advance (60.0);
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "closing"));
}
} // namespace dorva::ui
