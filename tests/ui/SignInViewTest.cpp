// The sign-in view over the real model and the reference server, in a real window: typing,
// Return, clicks and the clipboard go through the window's peer as the system's would.

#include "ServerTestSupport.h"
#include "ViewHarness.h"

#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "model/Session.h"
#include "ui/SignInView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using dorva::test::object;
    using dorva::test::ServerUnderTest;
    using dorva::test::uniqueEmail;

    const ServerUnderTest server { juce::File (ORLVANE_UI_SERVER_STATE) };

    juce::String wrongCode (const juce::String& code)
    {
        juce::String wrong;
        for (auto c : code)
            wrong << juce::String::charToString ((juce::juce_wchar) ('0' + (c - '0' + 1) % 10));
        return wrong;
    }

    /** How many codes the server has e-mailed to the address. */
    int codesSentTo (const juce::String& email)
    {
        juce::StringArray lines;
        lines.addLines (server.state.getChildFile ("data/outbox.log").loadFileAsString());
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const juce::String& line)
                                    { return juce::JSON::parse (line)["to"].toString() == email; });
    }

    /** A model on the reference server (or on a closed port) and the view over it, shown in the
        harness window; every test has data folders of its own. */
    class SignInViewTest : public ::testing::Test
    {
    protected:
        static Dorva::Options at (const juce::String& apiBase)
        {
            Dorva::Options o;
            o.apiBaseAddress = apiBase;
            return o;
        }

        void SetUp() override { show(); }

        void TearDown() override
        {
            harness.clear();
            view.reset();
            server.clearOverrides();
        }

        void show (int width = 1240, int height = 820)
        {
            harness.clear();
            view = std::make_unique<SignInView> (*model);
            harness.show (*view, width, height);
        }

        /** The model on a port where nothing listens, as when the server is down. */
        void useUnreachableServer()
        {
            harness.clear();
            view.reset();
            model = std::make_unique<Dorva> (at ("https://localhost:9/api/dorva/v1"));
            show();
        }

        template <typename Type>
        Type& child (const char* id)
        {
            auto* c = dynamic_cast<Type*> (view->findChildWithID (id));
            jassert (c != nullptr);
            return *c;
        }

        juce::TextEditor& emailField() { return child<juce::TextEditor> ("email"); }
        orlvane::ui::CodeEntry& codeEntry() { return child<orlvane::ui::CodeEntry> ("code"); }
        orlvane::ui::DorvaButton& button (const char* id) { return child<orlvane::ui::DorvaButton> (id); }

        bool waitIdle()
        {
            return waitFor ([this]
                            { return ! view->isBusy(); });
        }

        /** Clicks into the e-mail field and types the address key by key over what it held. */
        void typeAddress (const juce::String& email)
        {
            harness.click (emailField());
            harness.press (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 0));
            harness.type (email);
        }

        /** Types the address, presses Return and waits for the e-mailed code; returns it. */
        juce::String reachCodeStep (const juce::String& email)
        {
            typeAddress (email);
            harness.press (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (waitIdle());
            EXPECT_EQ (view->getStep(), 1) << view->getMessage();
            return server.codeFor (email);
        }

        /** A click whose consequences all wait in the message queue before any is handled: the
            focus the mouse press takes from a field, and the server's answer to what the click
            started (the message thread is held until `answered` and a little longer), as when an
            answer comes back within the same turn of the message loop. */
        void clickWithAnswerQueued (juce::Component& target, const std::function<bool()>& answered)
        {
            const auto at = harness.getHost().getLocalPoint (&target, target.getLocalBounds().toFloat().getCentre());
            const auto time = juce::Time::currentTimeMillis();

            for (const auto& [buttons, offset] : { std::pair (juce::ModifierKeys::noModifiers, 0), std::pair (juce::ModifierKeys::leftButtonModifier, 20), std::pair (juce::ModifierKeys::noModifiers, 40) })
                harness.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                                 at,
                                                 juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons),
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation,
                                                 time + offset);

            for (int i = 0; i < 500 && ! answered(); ++i)
                juce::Thread::sleep (10);

            juce::Thread::sleep (200);
            settle (100);
        }

        juce::String noticeFor (const juce::String& email) const
        {
            return trFormat ("We sent a 6-digit code to {0}. It is valid for 15 minutes.", { email });
        }

        HarnessWindow& harness = HarnessWindow::get();
        std::unique_ptr<Dorva> model = std::make_unique<Dorva> (at (server.apiBase()));
        std::unique_ptr<SignInView> view;
    };
} // namespace

TEST_F (SignInViewTest, SignsInWithTheTypedAddressAndThePastedCode)
{
    EXPECT_TRUE (waitFor ([this]
                          { return emailField().hasKeyboardFocus (false); }))
        << "the shown view puts the focus into the e-mail field";

    const auto email = uniqueEmail ("signin");
    const auto code = reachCodeStep (email);
    ASSERT_EQ (code.length(), 6);

    EXPECT_EQ (view->getMessage(), noticeFor (email));
    EXPECT_FALSE (view->isMessageError());
    EXPECT_TRUE (codeEntry().isVisible());
    EXPECT_FALSE (emailField().isVisible());
    EXPECT_TRUE (codeEntry().editor.hasKeyboardFocus (false));

    // six digits with a blank between the halves, as a mail may show them: they submit at once
    harness.paste (code.substring (0, 3) + " " + code.substring (3));
    // (the entry is emptied as soon as the sign-in has succeeded, so the server's yes is the check)
    ASSERT_TRUE (waitFor ([this]
                          { return model->getState() == SignInState::signedIn; }))
        << view->getMessage();

    EXPECT_TRUE (sessionFile().existsAsFile());
    EXPECT_EQ (model->getAccount().email, email);
    EXPECT_TRUE (waitIdle());

    // the used code is no state worth keeping: after a sign-out the view asks for the address
    // again, which it keeps, with neither the code nor the old notice
    model->signOut();
    ASSERT_TRUE (waitFor ([this]
                          { return model->getState() == SignInState::signedOut; }));
    settle();
    EXPECT_EQ (view->getStep(), 0);
    EXPECT_TRUE (emailField().isVisible());
    EXPECT_EQ (emailField().getText(), email);
    EXPECT_TRUE (button ("send").isEnabled());
    EXPECT_FALSE (codeEntry().isVisible());
    EXPECT_EQ (codeEntry().editor.getText(), "");
    EXPECT_EQ (view->getMessage(), "");

    // a view made later offers the address that signed in last
    SignInView later (*model);
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (later.findChildWithID ("email"))->getText(), email);
}

TEST_F (SignInViewTest, WhileBusyTheFormIsLockedAndASecondSendIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("code", object ({ { "answer", "slow" }, { "ms", 1500 } })));
    const auto email = uniqueEmail ("busy");
    typeAddress (email);
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (view->isBusy());
    EXPECT_TRUE (button ("send").isBusy());
    EXPECT_FALSE (button ("send").isEnabled());
    EXPECT_FALSE (emailField().isEnabled());

    // Return again, and a click on the button as if it were enabled: neither sends
    button ("send").setEnabled (true);
    harness.click (button ("send"));
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (waitIdle());
    EXPECT_EQ (view->getStep(), 1);
    EXPECT_FALSE (button ("signIn").isBusy());
    EXPECT_EQ (codesSentTo (email), 1);
}

TEST_F (SignInViewTest, AWrongCodeShowsTheServersTextEmptiesTheEntryAndFocusesIt)
{
    const auto code = reachCodeStep (uniqueEmail ("wrong"));
    ASSERT_EQ (code.length(), 6);

    harness.paste (wrongCode (code));
    ASSERT_TRUE (waitIdle());

    EXPECT_EQ (view->getMessage(), tr ("The code is not right or has expired. Check it or ask for a new one."));
    EXPECT_TRUE (view->isMessageError());
    EXPECT_EQ (codeEntry().editor.getText(), "");
    EXPECT_TRUE (codeEntry().editor.hasKeyboardFocus (false));
    EXPECT_FALSE (button ("signIn").isEnabled());
    EXPECT_EQ (view->getStep(), 1);
    EXPECT_EQ (model->getState(), SignInState::signedOut);

    settle (300);
    EXPECT_TRUE (view->isMessageError()) << "emptying the entry is no change of the code that clears the error";

    // the right code still signs in, typed this time
    harness.type (code);
    EXPECT_TRUE (waitFor ([this]
                          { return model->getState() == SignInState::signedIn; }))
        << view->getMessage();
}

TEST_F (SignInViewTest, TooManyWrongCodesShowTheRateLimitText)
{
    const auto code = reachCodeStep (uniqueEmail ("limit"));
    ASSERT_EQ (code.length(), 6);

    const auto wrong = tr ("The code is not right or has expired. Check it or ask for a new one.");
    const auto limited = tr ("Too many attempts. Please wait a few minutes and try again.");
    int tries = 0;

    // the server allows a few wrong codes per address within its window, then refuses every try
    while (view->getMessage() != limited && tries < 20)
    {
        ASSERT_TRUE (codeEntry().editor.hasKeyboardFocus (false)) << "after try " << tries;
        harness.paste (wrongCode (code));
        ++tries;
        ASSERT_TRUE (waitIdle());
        ASSERT_TRUE (view->getMessage() == wrong || view->getMessage() == limited) << view->getMessage();
    }

    EXPECT_EQ (view->getMessage(), limited);
    EXPECT_GT (tries, 1);
    EXPECT_TRUE (view->isMessageError());

    // even the right code is refused now
    harness.paste (code);
    ASSERT_TRUE (waitIdle());
    EXPECT_EQ (view->getMessage(), limited);
    EXPECT_EQ (model->getState(), SignInState::signedOut);
}

TEST_F (SignInViewTest, AnUnreachableServerShowsTheNetworkTextAndTypingRemovesIt)
{
    useUnreachableServer();
    typeAddress ("demo@example.com");
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitIdle());

    EXPECT_EQ (view->getMessage(), tr ("Cannot reach Orlvane Audio. Check the internet connection and try again."));
    EXPECT_TRUE (view->isMessageError());
    EXPECT_EQ (view->getStep(), 0);
    EXPECT_FALSE (view->getLayout().messageBox.isEmpty());
    EXPECT_TRUE (emailField().hasKeyboardFocus (false)) << "the field took the focus back";

    harness.type ("m");
    EXPECT_EQ (view->getMessage(), "");
    EXPECT_TRUE (view->getLayout().messageBox.isEmpty());
    EXPECT_EQ (emailField().getText(), "demo@example.comm");
}

TEST_F (SignInViewTest, AResendKeepsTheCodeStepAndAFailedOneToo)
{
    const auto email = uniqueEmail ("resend");
    const auto first = reachCodeStep (email);
    ASSERT_EQ (first.length(), 6);

    // two digits typed; the click takes the focus from the entry, and the new code's answer
    // comes in the same turn as that focus loss
    harness.type (first.substring (0, 2));
    clickWithAnswerQueued (button ("resend"), [&]
                           { return codesSentTo (email) == 2; });
    ASSERT_TRUE (waitIdle());

    EXPECT_EQ (view->getStep(), 1);
    EXPECT_EQ (view->getMessage(), noticeFor (email));
    EXPECT_EQ (codesSentTo (email), 2);
    EXPECT_EQ (codeEntry().editor.getText(), "") << "a new code starts an empty entry";
    EXPECT_TRUE (codeEntry().editor.hasKeyboardFocus (false));

    // a resend the server never answers
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("code", object ({ { "answer", "drop" } })));
    harness.click (button ("resend"));
    ASSERT_TRUE (waitIdle());

    EXPECT_EQ (view->getStep(), 1);
    EXPECT_EQ (view->getMessage(), tr ("Cannot reach Orlvane Audio. Check the internet connection and try again."));
    EXPECT_TRUE (view->isMessageError());

    // the newest code signs in
    harness.type (server.codeFor (email));
    EXPECT_TRUE (waitFor ([this]
                          { return model->getState() == SignInState::signedIn; }))
        << view->getMessage();
}

TEST_F (SignInViewTest, AnAddressWithoutAtSignSendsNothing)
{
    for (const auto* text : { "", "   ", "demo.example.com", "demo(at)example.com" })
    {
        SCOPED_TRACE (text);
        emailField().setText (text, true);
        harness.click (emailField());
        settle();
        EXPECT_FALSE (button ("send").isEnabled());

        harness.press (juce::KeyPress (juce::KeyPress::returnKey));
        harness.click (button ("send"));
        EXPECT_FALSE (view->isBusy());
        settle (200);
        EXPECT_EQ (view->getStep(), 0);
        EXPECT_EQ (view->getMessage(), "");
    }

    harness.type ("@");
    EXPECT_TRUE (button ("send").isEnabled()) << "an at sign is enough for the view; the server judges the rest";
}

TEST_F (SignInViewTest, ChangingTheCodeRemovesAnErrorButNotTheNotice)
{
    const auto email = uniqueEmail ("change");
    const auto code = reachCodeStep (email);
    ASSERT_EQ (code.length(), 6);

    harness.type ("1");
    EXPECT_EQ (view->getMessage(), noticeFor (email));
    EXPECT_FALSE (view->getLayout().messageBox.isEmpty());

    // the other five of a wrong code: it completes and is refused
    harness.press (juce::KeyPress (juce::KeyPress::backspaceKey));
    harness.type (wrongCode (code));
    ASSERT_TRUE (waitIdle());
    ASSERT_TRUE (view->isMessageError());

    harness.type (code.substring (0, 1));
    EXPECT_EQ (view->getMessage(), "");
    EXPECT_TRUE (view->getLayout().messageBox.isEmpty());

    // "Use another e-mail" goes back to the address, as it was typed
    harness.click (button ("otherAddress"));
    EXPECT_EQ (view->getStep(), 0);
    EXPECT_EQ (codeEntry().editor.getText(), "");
    EXPECT_EQ (emailField().getText(), email);
    EXPECT_TRUE (emailField().hasKeyboardFocus (false));
}

TEST_F (SignInViewTest, FocusIsPostedWhenShownAndNothingHappensOnceTheViewIsGone)
{
    const auto code = reachCodeStep (uniqueEmail ("focus"));
    ASSERT_EQ (code.length(), 6);

    // hidden and shown again in the code step: the focus goes to the code entry
    view->setVisible (false);
    ASSERT_FALSE (codeEntry().editor.hasKeyboardFocus (false));
    view->setVisible (true);
    EXPECT_TRUE (waitFor ([this]
                          { return codeEntry().editor.hasKeyboardFocus (false); }));

    // shown and destroyed before the posted focus arrives
    view->setVisible (false);
    view->setVisible (true);
    harness.clear();
    view.reset();
    settle (100);

    // destroyed while the model still asks the server: its answer finds no view
    show();
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("code", object ({ { "answer", "slow" }, { "ms", 800 } })));
    const auto email = uniqueEmail ("gone");
    typeAddress (email);
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (view->isBusy());
    harness.clear();
    view.reset();
    EXPECT_TRUE (waitFor ([&]
                          { return model->getSettings().lastEmail == email; }))
        << "the model's answer arrived";
    settle (100);
}

//==============================================================================
TEST_F (SignInViewTest, LayoutOverChildBounds)
{
    const auto& layout = view->getLayout();

    struct Case
    {
        int width, height;
        int brand, formX, formWidth;
    };

    // W x 0.54 below 440 (the panel keeps 440) and above it; a short window
    const Case cases[] = {
        { 760, 680, 440, 480, 240 },
        { 814, 680, 440, 480, 294 },
        { 1000, 680, 540, 580, 380 },
        { 1240, 820, 669, 754, 400 },
        { 1600, 1000, 864, 1032, 400 },
        { 1240, 300, 669, 754, 400 },
    };

    const auto check = [&] (const Case& c)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", step " + juce::String (view->getStep()));
        harness.resize (c.width, c.height);

        EXPECT_EQ (layout.brandWidth, c.brand);
        EXPECT_EQ (layout.formX, c.formX);
        EXPECT_EQ (layout.formWidth, c.formWidth);

        // centred in the height when there is room, never above 40
        EXPECT_GE (layout.titleY, 40.0f);
        EXPECT_FLOAT_EQ (layout.titleY, juce::jmax (40.0f, (float) c.height / 2.0f - layout.totalHeight / 2.0f));
        EXPECT_FLOAT_EQ (layout.footerY + 20.0f - layout.titleY, layout.totalHeight);

        const auto step1 = view->getStep() == 1;
        auto& field = step1 ? static_cast<juce::Component&> (codeEntry()) : emailField();
        auto& main = button (step1 ? "signIn" : "send");
        EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (c.formX, juce::roundToInt (layout.inputY), c.formWidth, step1 ? 60 : 48));
        EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (c.formX, juce::roundToInt (layout.inputY + (step1 ? 60.0f : 48.0f) + 14.0f), c.formWidth, 48));
        EXPECT_FLOAT_EQ (layout.inputY, layout.hintY + layout.hintHeight + 28.0f + (step1 ? 30.0f : 0.0f));

        if (step1)
        {
            auto& resend = button ("resend");
            auto& other = button ("otherAddress");
            EXPECT_EQ (resend.getBounds(), juce::Rectangle<int> (c.formX - 2, main.getBottom() + 10, resend.getIdealWidth(), 28));
            EXPECT_EQ (other.getBounds(), juce::Rectangle<int> (c.formX + c.formWidth + 2 - other.getIdealWidth(), main.getBottom() + 10, other.getIdealWidth(), 28));
            EXPECT_FLOAT_EQ (layout.formEnd, layout.buttonY + 48.0f + 42.0f);
        }

        // a message box sits 18 below the form and pushes the footer down by its height and 18
        const auto end = layout.formEnd;
        if (view->getMessage().isNotEmpty())
        {
            EXPECT_EQ (layout.messageBox, juce::Rectangle<float> ((float) c.formX, end + 18.0f, (float) c.formWidth, layout.messageBox.getHeight()));
            EXPECT_GT (layout.messageBox.getHeight(), 24.0f);
            EXPECT_FLOAT_EQ (layout.footerY, layout.messageBox.getBottom() + 26.0f);
        }
        else
        {
            EXPECT_TRUE (layout.messageBox.isEmpty());
            EXPECT_FLOAT_EQ (layout.footerY, end + 26.0f);
        }
    };

    // step 0 without a message, then with the failure of a dropped request
    for (const auto& c : cases)
        check (c);

    harness.resize (1240, 820);
    const auto footerWithout = layout.footerY;
    const auto formTopWithout = layout.formTop;
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("code", object ({ { "answer", "drop" } })));
    typeAddress (uniqueEmail ("layout"));
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitIdle());
    ASSERT_TRUE (view->isMessageError());
    EXPECT_FLOAT_EQ (layout.footerY - layout.formTop, footerWithout - formTopWithout + layout.messageBox.getHeight() + 18.0f);

    for (const auto& c : cases)
        check (c);

    // step 1 with the notice
    harness.resize (1240, 820);
    harness.press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (waitIdle());
    ASSERT_EQ (view->getStep(), 1);

    for (const auto& c : cases)
        check (c);

    harness.resize (1240, 300);
    EXPECT_FLOAT_EQ (layout.titleY, 40.0f) << "the short window has no room: the title stays at 40";

    // at the window's smallest size the two links fit side by side in either language (a
    // language chosen while the view was hidden shows when it is shown again)
    inEachLanguage ([&] (const juce::String&)
                    {
        view->setVisible (false);
        view->setVisible (true);
        harness.resize (1000, 680);
        EXPECT_EQ (button ("resend").getButtonText(), tr ("Send a new code"));
        EXPECT_LT (button ("resend").getRight(), button ("otherAddress").getX()); });
}

TEST_F (SignInViewTest, BrandBlocksShrinkFromTheTopDownToNothingWithoutOverlap)
{
    const auto& layout = view->getLayout();

    for (const auto width : { 760, 1240 })
    {
        bool sawSqueezed = false;

        for (const auto height : { 1000, 820, 680, 520, 440, 380, 330, 260, 200, 150, 110, 60, 20 })
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            harness.resize (width, height);

            const auto& pieces = layout.brandPieces;
            ASSERT_EQ (pieces.size(), SignInView::Layout::firstRowPiece + 1);

            EXPECT_FLOAT_EQ (layout.brandSpace.getY(), layout.logo.getBottom());
            EXPECT_LE (layout.logo.getHeight(), 44.0f);

            auto top = layout.brandSpace.getY();
            bool squeezed = false;

            for (size_t i = 0; i < pieces.size(); ++i)
            {
                SCOPED_TRACE ((int) i);
                const auto& p = pieces[i];

                // each block starts where the one above ended, inside the panel's space
                EXPECT_FLOAT_EQ (p.area.getY(), top);
                EXPECT_GE (p.area.getHeight(), 0.0f);
                EXPECT_LE (p.area.getBottom(), layout.brandSpace.getBottom() + 0.01f);
                EXPECT_LE (p.area.getHeight(), p.natural);
                EXPECT_GE (p.area.getX(), 0.0f);
                EXPECT_LE (p.area.getRight(), (float) layout.brandWidth);
                top = p.area.getBottom();

                // from the top down: once one block is short of what it wants, all below have nothing
                if (squeezed)
                {
                    EXPECT_EQ (p.area.getHeight(), 0.0f);
                }

                squeezed = squeezed || p.area.getHeight() < p.natural;
            }

            if (height >= 680)
            {
                EXPECT_FALSE (squeezed) << "a tall panel gives every block its height";
                EXPECT_GE (pieces[0].area.getHeight(), 36.0f);
            }

            if (squeezed && pieces[SignInView::Layout::labelPiece].area.getHeight() > 0.0f)
                sawSqueezed = true;

            if (height <= 110)
            {
                for (const auto& p : pieces)
                    EXPECT_EQ (p.area.getHeight(), 0.0f);
            }
        }

        EXPECT_TRUE (sawSqueezed) << "some height showed the label but not every block below it";
    }
}

//==============================================================================
TEST_F (SignInViewTest, Gallery)
{
    inEachLanguage ([&] (const juce::String& language)
                    {
        const auto email = "anna.nowak." + language + "@example.com";
        model->getSettings().lastEmail.clear();
        show();
        EXPECT_TRUE (saveToGallery (*view, "signin", "step0-empty"));

        typeAddress (email);
        EXPECT_TRUE (saveToGallery (*view, "signin", "step0-typed"));

        ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("code", object ({ { "answer", "slow" }, { "ms", 1200 } })));
        harness.press (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (view->isBusy());
        EXPECT_TRUE (saveToGallery (*view, "signin", "step0-busy"));

        ASSERT_TRUE (waitIdle());
        ASSERT_EQ (view->getStep(), 1);
        harness.type ("12");
        EXPECT_TRUE (saveToGallery (*view, "signin", "step1-notice"));

        harness.press (juce::KeyPress (juce::KeyPress::backspaceKey));
        harness.press (juce::KeyPress (juce::KeyPress::backspaceKey));
        harness.paste (wrongCode (server.codeFor (email)));
        ASSERT_TRUE (waitIdle());
        ASSERT_TRUE (view->isMessageError());
        EXPECT_TRUE (saveToGallery (*view, "signin", "step1-error"));

        harness.resize (1240, 400);
        EXPECT_TRUE (saveToGallery (*view, "signin", "short"));

        harness.resize (760, 680);
        EXPECT_TRUE (saveToGallery (*view, "signin", "narrow")); });
}

TEST_F (SignInViewTest, TabVisitsEveryControlOfAStepInReadingOrder)
{
    const auto focusedId = []
    {
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (c->getComponentID().isNotEmpty())
                return c->getComponentID();

        return juce::String();
    };

    const auto tabOrder = [&] (int presses)
    {
        juce::StringArray visited;

        for (int i = 0; i < presses; ++i)
        {
            harness.press (juce::KeyPress (juce::KeyPress::tabKey));
            visited.add (focusedId());
        }

        return visited.joinIntoString (" ");
    };

    ASSERT_NO_FATAL_FAILURE (typeAddress (uniqueEmail ("tab")));
    EXPECT_EQ (focusedId(), "email");
    EXPECT_EQ (tabOrder (2), "send email") << "the field, its button, and round again";

    const auto code = reachCodeStep (uniqueEmail ("tab"));
    ASSERT_EQ (code.length(), 6);
    harness.type ("123456"); // a wrong code keeps the step and leaves the buttons enabled
    ASSERT_TRUE (waitIdle());
    ASSERT_EQ (view->getStep(), 1);
    harness.type ("12345");
    EXPECT_EQ (focusedId(), "code");
    EXPECT_EQ (tabOrder (4), "resend otherAddress code resend") << "\"Sign in\" waits, disabled, for the sixth digit";
}

} // namespace dorva::ui
