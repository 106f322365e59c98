#pragma once

// The set-up the view tests share: the real model signed in to the views' reference server with an
// address of its own, and the test's screen over it in the harness's window.

#include "ServerTestSupport.h"
#include "ViewHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace dorva::ui::test
{
/** A view test over a signed-in model. The test's SetUp signs in (with the model's options the
    test needs), then shows its screen; the screen is destroyed before the model, and the model
    only once its requests and job have ended, so that nothing posts into what is gone. */
template <typename Screen>
class SignedInViews : public ::testing::Test
{
protected:
    /** Makes the model and signs it in as a new address of its own, made from `who`. */
    void signIn (Dorva::Options options, const char* who)
    {
        signInAs (std::move (options), dorva::test::uniqueEmail (who));
    }

    /** Makes the model and signs it in as that address (the screen and model of an earlier
        sign-in are taken down first). */
    void signInAs (Dorva::Options options, const juce::String& address)
    {
        takeDown();
        model = std::make_unique<Dorva> (std::move (options));
        email = address;
        ASSERT_NO_FATAL_FAILURE (dorva::test::signIn (*model, server, email));
    }

    /** Puts the screen into the window at the size, in place of the one shown before. */
    void showScreen (std::unique_ptr<Screen> made, int width, int height)
    {
        HarnessWindow::get().clear();
        screen = std::move (made);
        HarnessWindow::get().show (*screen, width, height);
    }

    void TearDown() override
    {
        takeDown();
        setLanguage ("en");
    }

    /** The screen out of the window and destroyed, the server's test answers cleared, the model's
        work ended, then the model destroyed. */
    void takeDown()
    {
        if (screen != nullptr)
        {
            HarnessWindow::get().clear();
            screen.reset();
        }

        if (model == nullptr)
            return;

        server.clearOverrides();
        EXPECT_TRUE (waitFor ([&]
                              { return ! model->isJobRunning() && model->getBusy() == 0; }));
        model.reset();
        settle (100);
    }

    /** The views' reference server (the ui_server fixture's). The fixture's own: were it handed
        in by a derived test's constructor, `server` there would name this member, not yet set. */
    const dorva::test::ServerUnderTest server { juce::File (ORLVANE_UI_SERVER_STATE) };
    std::unique_ptr<Dorva> model;
    std::unique_ptr<Screen> screen;
    /** The address the model is signed in as. */
    juce::String email;
};
} // namespace dorva::ui::test
