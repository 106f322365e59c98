// The server client and the central model against the real reference server, under Wine.

#include "ServerTestSupport.h"

#include "base/ChosenFolders.h"
#include "base/ProgramConstants.h"
#include "model/Api.h"
#include "model/Dorva.h"
#include "model/Library.h"
#include "model/MachineIdentity.h"
#include "model/Session.h"

#include <gtest/gtest.h>

#include <functional>

namespace dorva
{
namespace
{
    using namespace test;

    // ctest runs the slow idle-connection case on a server of its own, named here
    const ServerUnderTest server { juce::File (juce::SystemStats::getEnvironmentVariable ("ORLVANE_SERVER_STATE", ORLVANE_MODEL_SERVER_STATE)) };

    juce::String apiBase() { return server.apiBase(); }
    void overrideAnswer (const juce::String& endpoint, juce::var parameters, int times = 1) { server.overrideAnswer (endpoint, parameters, times); }
    void clearOverrides() { server.clearOverrides(); }

    /** Each test starts with data folders of its own (the test main gives them). */
    class ModelServer : public ::testing::Test
    {
    protected:
        void TearDown() override { clearOverrides(); }

        Dorva::Options options()
        {
            Dorva::Options o;
            o.apiBaseAddress = apiBase();
            o.openInBrowser = [this] (const juce::String& url)
            {
                opened.add (url);
                return true;
            };
            return o;
        }

        void signIn (Dorva& model, const juce::String& email) { test::signIn (model, server, email); }

        juce::StringArray opened;
    };
} // namespace

TEST_F (ModelServer, ApiClassifiesTheServersAnswers)
{
    struct Case
    {
        const char* what;
        juce::var override;
        int status;
        const char* error;
        const char* message;
    };

    const Case cases[] = {
        { "204 with an empty body", object ({ { "answer", "empty-204" } }), 204, "bad_answer", "HTTP 204" },
        { "401 without message", object ({ { "answer", "status" }, { "status", 401 }, { "error", "invalid_session" } }), 401, "invalid_session", "" },
        { "500 without error word", object ({ { "answer", "error-500" } }), 500, "bad_answer", nullptr },
        { "302 with a JSON body", object ({ { "answer", "redirect-302" } }), 302, "redirect", "HTTP 302" },
        { "200 array", object ({ { "answer", "array" } }), 200, "bad_answer", "HTTP 200" },
        { "502 HTML page", object ({ { "answer", "html-502" } }), 502, "bad_answer", "HTTP 502" },
        { "dropped connection", object ({ { "answer", "drop" } }), 0, "network", "" },
    };

    Api api (apiBase());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", c.override));
        const auto r = api.get ("catalog", { { "platform", "windows" } });
        EXPECT_EQ (r.status, c.status);
        EXPECT_EQ (r.error, c.error);

        if (c.message != nullptr)
            EXPECT_EQ (r.message, c.message);
        else
            EXPECT_TRUE (r.message.isNotEmpty());

        EXPECT_FALSE (r.isSuccess());
    }
}

TEST_F (ModelServer, ApiSendsItsHeadersAndTheTokenOnlyWhenThereIsOne)
{
    Api api (apiBase());

    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "echo" } })));
    const auto anonymous = api.get ("catalog", { { "installed[a-b]", "1.0 beta" } });
    ASSERT_TRUE (anonymous.isSuccess()) << anonymous.error;
    const auto headers = anonymous.json["headers"];
    EXPECT_FALSE (headers.hasProperty ("Authorization"));
    EXPECT_FALSE (headers.hasProperty ("X-Dorva-Machine"));
    EXPECT_EQ (headers["X-Dorva-Version"].toString(), programVersion);
    EXPECT_EQ (headers["Accept"].toString(), "application/json");
    EXPECT_EQ (anonymous.json["method"].toString(), "GET");
    EXPECT_EQ (anonymous.json["query"]["installed[a-b]"].toString(), "1.0 beta");

    api.setToken ("oam_test");
    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("sign-out", object ({ { "answer", "echo" } })));
    const auto withToken = api.post ("sign-out", object ({ { "b", 1 }, { "a", "x" } }));
    ASSERT_TRUE (withToken.isSuccess()) << withToken.error;
    EXPECT_EQ (withToken.json["headers"]["Authorization"].toString(), "Bearer oam_test");
    EXPECT_EQ (withToken.json["headers"]["X-Dorva-Machine"].toString(), machineIdentifier()) << "the server takes a token only with its computer";
    EXPECT_EQ (withToken.json["headers"]["Content-Type"].toString(), "application/json");
    EXPECT_EQ (withToken.json["method"].toString(), "POST");
    EXPECT_EQ (withToken.json["body"].toString(), "{\"b\": 1, \"a\": \"x\"}");

    // queued work sends the token the client had when it was queued, whatever the client's
    // token is by the time the request goes
    auto echoOfQueued = [&api]
    {
        EXPECT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "echo" } })));
        juce::WaitableEvent queued;
        ApiResult echoed;
        bool done = false;
        auto work = [&queued] (const Api::Requests& requests)
        {
            queued.wait (5000);
            return requests.get ("catalog");
        };
        auto whenDone = [&] (const ApiResult& r)
        {
            echoed = r;
            done = true;
        };

        api.run (work, whenDone);
        api.setToken ("oam_changed_since");
        queued.signal();
        EXPECT_TRUE (runUntil ([&]
                               { return done; }));
        EXPECT_TRUE (echoed.isSuccess()) << echoed.error;
        return echoed.json["headers"];
    };

    api.setToken ("oam_test");
    const auto queuedWithToken = echoOfQueued();
    EXPECT_EQ (queuedWithToken["Authorization"].toString(), "Bearer oam_test");
    EXPECT_EQ (queuedWithToken["X-Dorva-Machine"].toString(), machineIdentifier());
    api.setToken ({});
    const auto queuedWithout = echoOfQueued();
    EXPECT_FALSE (queuedWithout.hasProperty ("Authorization"));
    EXPECT_FALSE (queuedWithout.hasProperty ("X-Dorva-Machine"));
}

TEST_F (ModelServer, ApiRefusesAnswersNestedTooDeeplyOrLongerThanTheCap)
{
    struct Case
    {
        const char* what;
        juce::var override;
        bool success;
    };

    // the nested answer is {"products": and that many arrays}
    const int cap = (int) Api::maxAnswerBytes;
    const Case cases[] = {
        { "nested as deep as allowed", object ({ { "answer", "nested" }, { "depth", 63 } }), true },
        { "one level deeper", object ({ { "answer", "nested" }, { "depth", 64 } }), false },
        { "nested 100000 levels deep", object ({ { "answer", "nested" }, { "depth", 100000 } }), false },
        { "as long as the cap", object ({ { "answer", "large" }, { "bytes", cap } }), true },
        { "as long as the cap, without a length", object ({ { "answer", "large" }, { "bytes", cap }, { "chunked", true } }), true },
        { "one byte longer", object ({ { "answer", "large" }, { "bytes", cap + 1 } }), false },
        { "one byte longer, without a length", object ({ { "answer", "large" }, { "bytes", cap + 1 }, { "chunked", true } }), false },
    };

    Api api (apiBase());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", c.override));
        const auto r = api.get ("catalog", { { "platform", "windows" } });
        EXPECT_EQ (r.status, 200);
        EXPECT_EQ (r.isSuccess(), c.success) << r.error;

        if (! c.success)
        {
            EXPECT_EQ (r.error, "bad_answer");
            EXPECT_EQ (r.message, "HTTP 200");
            EXPECT_TRUE (r.json.isVoid());
        }
    }

    // An answer of 64 MiB without a length that stops for a while after twice the cap: the
    // client has its answer while the server still waits, as it stopped reading at the cap.
    // (Wine's WinINet, closing the connection, still takes in what has arrived without waiting
    // for more, so the server may have sent up to the stop, or less on a loaded machine.)
    constexpr int stallMs = 6000;
    const auto stalledAt = juce::Time::getMillisecondCounter();
    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "large" }, { "bytes", 64 << 20 }, { "chunked", true }, { "stall_after", 2 * cap }, { "ms", stallMs } })));
    EXPECT_EQ (api.get ("catalog").error, "bad_answer");
    const auto streamed = (juce::int64) api.get ("test/state").json["streamed_bytes"];
    EXPECT_GT (streamed, (juce::int64) cap);
    EXPECT_LE (streamed, 2 * (juce::int64) cap);

    // the rest of that answer must not go out while the next test talks to the server
    pump (juce::jmax (0, stallMs + 1000 - (int) (juce::Time::getMillisecondCounter() - stalledAt)));
}

TEST_F (ModelServer, ACatalogueNestedTooDeeplyLeavesTheModelAsItWas)
{
    const auto email = uniqueEmail ("nested");
    Dorva model (options());
    ASSERT_NO_FATAL_FAILURE (signIn (model, email));
    const auto products = model.getProducts().size();
    const auto savedAt = model.getSavedAt();

    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "nested" }, { "depth", 100000 } })));
    model.refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0; }));

    EXPECT_EQ (model.getState(), SignInState::signedIn);
    EXPECT_TRUE (model.isOnline());
    EXPECT_EQ (model.getProducts().size(), products);
    EXPECT_EQ (model.getSavedAt(), savedAt);
    EXPECT_EQ (model.getAccount().email, email);
}

TEST_F (ModelServer, ACatalogueOfTwoThousandProductsReachesTheModelAndItsCache)
{
    const auto email = uniqueEmail ("large-catalogue");
    {
        Dorva model (options());
        ASSERT_NO_FATAL_FAILURE (signIn (model, email));

        // the demo's products under new codes, well over a MiB on the wire
        const auto large = object ({ { "answer", "repeated" }, { "products", 2000 } });
        ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", large));
        const auto answer = Api (apiBase()).get ("catalog");
        ASSERT_TRUE (answer.isSuccess()) << answer.error << " " << answer.message;
        EXPECT_GT (juce::JSON::toString (answer.json, true).getNumBytesAsUTF8(), (size_t) 1048576);

        ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", large));
        model.refresh();
        ASSERT_TRUE (runUntil ([&]
                               { return model.getBusy() == 0; }));
        EXPECT_TRUE (model.isOnline());
        ASSERT_EQ (model.getProducts().size(), (size_t) 2000);
        EXPECT_NE (model.findProduct ("aurora-reverb-2"), nullptr);
    }

    // a program started again shows them from library.json before its first refresh answers
    Dorva again (options());
    EXPECT_EQ (again.getProducts().size(), (size_t) 2000);
    // its refresh answered, not cancelled on the way
    EXPECT_TRUE (runUntil ([&]
                           { return again.getBusy() == 0; }));
}

// Under Wine, WinINet keeps an idle connection for about a minute and sends the next request on
// it even when the server has closed it meanwhile; that request then fails as "network".
TEST_F (ModelServer, AConnectionIdleForFortySecondsStillCarriesTheNextRequest)
{
    Api api (apiBase());
    const auto first = api.get ("test/state");
    ASSERT_TRUE (first.isSuccess()) << first.error;

    juce::Thread::sleep (40000);
    const auto after = api.get ("test/state");
    EXPECT_TRUE (after.isSuccess()) << after.error;
}

TEST_F (ModelServer, DoneIsNeverCalledAfterShutdown)
{
    bool called = false;
    {
        Api api (apiBase());
        ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "slow" }, { "ms", 1500 } })));
        api.run ([] (const Api::Requests& requests)
                 { return requests.get ("catalog"); },
                 [&called] (const ApiResult&)
                 { called = true; });
        pump (200);
    }
    pump (2000);
    EXPECT_FALSE (called);
}

TEST_F (ModelServer, AShutdownStopsWaitingForASlowAnswer)
{
    // WinINet under Wine goes on waiting for the server after a cancel: the shutdown must not
    constexpr int slowMs = 4000;
    Api api (apiBase());
    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "slow" }, { "ms", slowMs } })));
    api.run ([] (const Api::Requests& requests)
             { return requests.get ("catalog"); },
             nullptr);
    pump (300);

    const auto start = juce::Time::getMillisecondCounter();
    api.shutdown();
    EXPECT_LT ((int) (juce::Time::getMillisecondCounter() - start), slowMs / 2) << "the shutdown waited for the answer";

    // the answer goes to the abandoned request before the next test talks to the server
    pump (slowMs);
}

TEST_F (ModelServer, ARequestAbandonedOrCutLeavesTheNextOnesWhole)
{
    // A connection that carried a request left before its end must never carry another: the
    // next request would go out behind the rest of the old one, or read the old one's answer.
    struct Case
    {
        const char* what;
        std::function<void()> abandon;
    };

    const auto shutDownWhileWaiting = [] (const char* endpoint, bool isPost)
    {
        return [endpoint, isPost]
        {
            Api api (apiBase());
            ASSERT_NO_FATAL_FAILURE (overrideAnswer (endpoint, object ({ { "answer", "slow" }, { "ms", 1500 } })));
            api.run ([endpoint, isPost] (const Api::Requests& requests)
                     { return isPost ? requests.post (endpoint, object ({ { "left", juce::String::repeatedString ("z", 3000) } }))
                                     : requests.get (endpoint); },
                     nullptr);
            pump (300);
        };
    };

    const Case cases[] = {
        { "a model shut down while a slowed GET waits", shutDownWhileWaiting ("catalog", false) },
        { "a model shut down while a slowed POST waits", shutDownWhileWaiting ("sign-out", true) },
        { "an answer cut at the cap", []
          {
              Api api (apiBase());
              ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "large" }, { "bytes", (int) Api::maxAnswerBytes + 1 }, { "chunked", true } })));
              EXPECT_EQ (api.get ("catalog").error, "bad_answer");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NO_FATAL_FAILURE (c.abandon());

        // past the slowed answers, requests of another model, each echoed as the server read it
        Api next (apiBase());
        const auto until = juce::Time::getMillisecondCounter() + 2500;

        for (int i = 0; juce::Time::getMillisecondCounter() < until; ++i)
        {
            const auto isPost = i % 2 == 1;
            const auto pad = juce::String::repeatedString ("p", 100 + 37 * i);
            const auto r = isPost ? next.post ("test/echo", object ({ { "n", i }, { "pad", pad } }))
                                  : next.get ("test/echo", { { "n", juce::String (i) }, { "pad", pad } });
            ASSERT_TRUE (r.isSuccess()) << "request " << i << ": " << r.status << " " << r.error << " " << r.message;
            EXPECT_EQ (r.json["method"].toString(), isPost ? "POST" : "GET") << i;
            EXPECT_EQ (r.json["path"].toString(), "/api/dorva/v1/test/echo") << i;

            if (isPost)
            {
                const auto body = juce::JSON::parse (r.json["body"].toString());
                EXPECT_EQ ((int) body["n"], i);
                EXPECT_EQ (body["pad"].toString(), pad) << i;
            }
            else
            {
                EXPECT_EQ (r.json["query"]["n"].toString(), juce::String (i));
                EXPECT_EQ (r.json["query"]["pad"].toString(), pad) << i;
            }

            pump (20);
        }
    }
}

TEST_F (ModelServer, SignInRefreshAndSignOut)
{
    Dorva model (options());
    ASSERT_EQ (model.getState(), SignInState::signedOut);

    const auto email = uniqueEmail ("sign.in");
    ASSERT_NO_FATAL_FAILURE (signIn (model, email));

    EXPECT_EQ (model.getState(), SignInState::signedIn);
    EXPECT_EQ (model.getAccount().email, email);
    EXPECT_EQ (model.getSettings().lastEmail, email);
    EXPECT_TRUE (model.isOnline());
    EXPECT_FALSE (model.getProducts().empty());

    const auto session = loadSession();
    EXPECT_TRUE (session.token.startsWith ("oam_"));
    EXPECT_EQ (session.email, email);

    const auto library = juce::JSON::parse (libraryFile().loadFileAsString());
    ASSERT_TRUE (library.getDynamicObject() != nullptr);
    EXPECT_TRUE (library["catalog"]["products"].isArray());
    EXPECT_EQ (library["account"]["email"].toString(), email);
    EXPECT_GT ((juce::int64) library["saved_at"], 0);

    model.signOut();
    EXPECT_EQ (model.getState(), SignInState::signedOut);
    EXPECT_TRUE (model.getProducts().empty());
    EXPECT_FALSE (sessionFile().exists());
    EXPECT_FALSE (libraryFile().exists());

    // the server is told in the background: the old token no longer works
    pump (1000);
    Api api (apiBase());
    api.setToken (session.token);
    EXPECT_EQ (api.get ("account").error, "invalid_session");
}

// The sign-out request of one session may still be on its way when the next session begins: it
// must neither take that session's token with it nor leave the client without one.
TEST_F (ModelServer, SigningInAgainWhileTheSignOutIsOnItsWayKeepsTheNewSession)
{
    const auto email = uniqueEmail ("again");
    Dorva model (options());
    ASSERT_NO_FATAL_FAILURE (signIn (model, email));
    const auto first = loadSession().token;

    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("sign-out", object ({ { "answer", "slow" }, { "ms", 3000 } })));
    model.signOut();
    ASSERT_NO_FATAL_FAILURE (signIn (model, email));
    const auto second = loadSession().token;
    ASSERT_NE (second, first);

    // the old session ends on the server once the slow answer is on its way back
    Api control (apiBase());
    control.setToken (first);
    ASSERT_TRUE (runUntil ([&]
                           { return control.get ("account").error == "invalid_session"; }));
    pump (500);

    model.refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0; }));

    EXPECT_EQ (model.getState(), SignInState::signedIn);
    EXPECT_TRUE (model.isCatalogueLoaded());
    EXPECT_TRUE (model.getNotices().empty()) << model.getNotices().front().text;
    EXPECT_EQ (loadSession().token, second);

    control.setToken (second);
    EXPECT_TRUE (control.get ("account").isSuccess()) << "the new session stays valid on the server";
}

TEST_F (ModelServer, AWrongCodeChangesNothingButSaysWhy)
{
    sessionFile().deleteFile(); // whatever an earlier run left; put back after the test
    Dorva model (options());
    bool done = false;
    ApiResult result;
    model.signIn (uniqueEmail ("wrong"), "000000", [&] (const ApiResult& r)
                  { result = r; done = true; });
    ASSERT_TRUE (runUntil ([&]
                           { return done; }));
    EXPECT_EQ (result.error, "invalid_credentials");
    EXPECT_EQ (Dorva::failureMessage (result), "The code is not right or has expired. Check it or ask for a new one.");
    EXPECT_EQ (model.getState(), SignInState::signedOut);
    EXPECT_FALSE (sessionFile().exists());
}

TEST_F (ModelServer, RestartWithoutTheServerShowsTheCachedLibrary)
{
    const auto email = uniqueEmail ("offline");
    size_t productCount = 0;
    {
        Dorva model (options());
        ASSERT_NO_FATAL_FAILURE (signIn (model, email));
        productCount = model.getProducts().size();
    }

    auto o = options();
    o.apiBaseAddress = "https://localhost:1/api/dorva/v1"; // nothing listens there
    Dorva restarted (o);

    EXPECT_EQ (restarted.getState(), SignInState::signedIn);
    EXPECT_EQ (restarted.getProducts().size(), productCount);
    EXPECT_EQ (restarted.getAccount().email, email);
    ASSERT_TRUE (runUntil ([&]
                           { return restarted.getBusy() == 0; }));
    EXPECT_FALSE (restarted.isOnline());
    EXPECT_EQ (restarted.getProducts().size(), productCount);
    EXPECT_EQ (restarted.getState(), SignInState::signedIn);
}

TEST_F (ModelServer, ARevokedSessionEndsWithOneErrorNotice)
{
    const auto email = uniqueEmail ("revoked");
    Dorva model (options());
    ASSERT_NO_FATAL_FAILURE (signIn (model, email));

    Api control (apiBase());
    ASSERT_TRUE (control.post ("test/revoke", object ({ { "email", email } })).isSuccess());

    model.refresh();
    model.refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0; }));

    EXPECT_EQ (model.getState(), SignInState::signedOut);
    EXPECT_TRUE (model.getProducts().empty());
    EXPECT_FALSE (model.isCatalogueLoaded());
    EXPECT_FALSE (sessionFile().exists());
    EXPECT_FALSE (libraryFile().exists());
    ASSERT_EQ (model.getNotices().size(), 1u);
    EXPECT_TRUE (model.getNotices()[0].isError);
    EXPECT_EQ (model.getNotices()[0].text, "Your session has ended. Please sign in again.");
}

TEST_F (ModelServer, AnAnswerArrivingAfterSignOutIsNotApplied)
{
    Dorva model (options());
    ASSERT_NO_FATAL_FAILURE (signIn (model, uniqueEmail ("late")));

    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("catalog", object ({ { "answer", "slow" }, { "ms", 1000 } })));
    model.refresh();
    pump (100);
    model.signOut();
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0; }));

    EXPECT_EQ (model.getState(), SignInState::signedOut);
    EXPECT_TRUE (model.getProducts().empty());
    EXPECT_FALSE (model.isCatalogueLoaded());
    EXPECT_FALSE (libraryFile().exists());
}

TEST_F (ModelServer, ACatalogueWithoutAccountKeepsThePreviousAccount)
{
    const auto email = uniqueEmail ("keep");
    Dorva model (options());
    ASSERT_NO_FATAL_FAILURE (signIn (model, email));

    ASSERT_NO_FATAL_FAILURE (overrideAnswer ("account", object ({ { "answer", "error-500" } })));
    model.refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0; }));

    EXPECT_EQ (model.getAccount().email, email);
    const auto library = juce::JSON::parse (libraryFile().loadFileAsString());
    EXPECT_TRUE (library["account"].isVoid());
    EXPECT_TRUE (library["catalog"]["products"].isArray());
}

TEST_F (ModelServer, NoticesKeepTheLastFourAndExpireAlsoWhenSignedOut)
{
    double clock = 1000.0;
    auto o = options();
    o.milliseconds = [&clock]
    { return clock; };
    Dorva model (o);

    for (int i = 1; i <= 5; ++i)
        model.notify ("notice " + juce::String (i), i == 3);

    ASSERT_EQ (model.getNotices().size(), 4u);
    EXPECT_EQ (model.getNotices().front().text, "notice 2");
    EXPECT_EQ (model.getNotices().back().id, 5);
    EXPECT_TRUE (model.getNotices()[1].isError);

    model.dismissNotice (3);
    ASSERT_EQ (model.getNotices().size(), 3u);
    EXPECT_EQ (model.getNotices()[1].text, "notice 4");

    clock += 9000.0;
    model.tick();
    EXPECT_EQ (model.getNotices().size(), 3u) << "exactly 9 s old is not above the limit";

    clock += 1.0;
    model.tick();
    EXPECT_TRUE (model.getNotices().empty());
}

TEST_F (ModelServer, LinksLeaveTheProductCodeAndRefresh)
{
    struct Case
    {
        const char* link;
        const char* pending;
    };

    const Case cases[] = {
        { "orlvane://product/aurora-verb", "aurora-verb" },
        { "ORLVANE://Product/Aurora-Verb2/", "urora-erb2" },
        { "orlvane://open/a%20b///", "a20b" },
        { "orlvane://product", "" },
        { "see orlvane://x/y-1", "y-1" },
        { "https://example.com/x", "" },
    };

    Dorva model (options());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        model.handleLink (c.link);
        EXPECT_EQ (model.takePendingProduct(), c.pending);
        EXPECT_EQ (model.takePendingProduct(), "");
    }

    // a link while signed in also refreshes
    ASSERT_NO_FATAL_FAILURE (signIn (model, uniqueEmail ("link")));
    const auto before = model.getSavedAt();
    model.handleLink ("orlvane://product/x");
    EXPECT_EQ (model.getBusy(), 1);
    ASSERT_TRUE (runUntil ([&]
                           { return model.getBusy() == 0; }));
    EXPECT_GE (model.getSavedAt(), before);
}

TEST_F (ModelServer, OnlyVendorPagesOpen)
{
    Dorva model (options());
    EXPECT_TRUE (model.openUrl ("https://localhost:8443/account"));
    EXPECT_TRUE (model.openUrl ("HTTPS://shop.localhost/x"));
    EXPECT_FALSE (model.openUrl ("http://localhost/account"));
    EXPECT_FALSE (model.openUrl ("https://localhost.evil.example/"));
    EXPECT_FALSE (model.openUrl ("https://evil.example/?localhost"));
    model.openAccountPage();
    EXPECT_EQ (opened.joinIntoString (" "), "https://localhost:8443/account HTTPS://shop.localhost/x https://localhost:8443/account");
}

TEST_F (ModelServer, BackgroundResultsAfterTheModelIsGoneAreDropped)
{
    bool called = false;
    juce::WaitableEvent release;
    {
        Dorva model (options());
        Dorva::inBackground (
            model.getAliveFlag(), [&release]
            { release.wait (5000); return true; },
            [&called] (bool)
            { called = true; });
    }
    release.signal();
    pump (500);
    EXPECT_FALSE (called);

    Dorva model (options());
    bool answer = false;
    Dorva::inBackground (
        model.getAliveFlag(), []
        { return true; },
        [&] (bool ok)
        { answer = ok; called = true; });
    ASSERT_TRUE (runUntil ([&]
                           { return called; }));
    EXPECT_TRUE (answer);
}
} // namespace dorva
