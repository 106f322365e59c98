// The server going away under the model, for real: the reference server of these tests is ended
// with SIGKILL in the middle of the model's work and started again on the same port with the
// data it left, as a crashed and restarted server would be.

#include "RecordingLogger.h"
#include "ServerControl.h"
#include "ServerTestSupport.h"

#include "base/DataFolders.h"
#include "base/crypto/Sha256.h"
#include "install/InstallerTransfer.h"
#include "model/Library.h"
#include "model/Session.h"

#include <algorithm>
#include <optional>

namespace dorva
{
namespace
{
    using namespace test;

    const ServerUnderTest server { juce::File (ORLVANE_FAULT_SERVER_STATE) };
    const juce::String product = "aurora-reverb";
    const juce::String interrupted = "The download was interrupted. Check the internet connection and try again.";
    const juce::String unreachable = "Cannot reach Orlvane Audio. Check the internet connection and try again.";

    juce::File downloadsFolder() { return localDataFolder().getChildFile ("Downloads"); }

    using test::RecordingLogger;

    class ServerFaults : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::Logger::setCurrentLogger (&log);
            downloadsFolder().deleteRecursively();
            model = std::make_unique<Dorva> (options());
            ASSERT_NO_FATAL_FAILURE (signIn (*model, server, uniqueEmail ("faults")));
        }

        void TearDown() override
        {
            model.reset();

            // the next test finds the server running again, whatever this one did to it
            if (killed)
                resumeServer();

            server.clearOverrides();
            downloadsFolder().deleteRecursively();
            juce::Logger::setCurrentLogger (nullptr);
        }

        static Dorva::Options options()
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            // these tests end where the install job would begin
            o.holdJobs = true;
            return o;
        }

        void killServer()
        {
            const auto code = controlServer (server.state, "kill", ORLVANE_SERVER_CTL);
            ASSERT_EQ (code.value_or (-1), 0) << "server-ctl.sh kill";
            killed = true;
        }

        void resumeServer()
        {
            const auto code = controlServer (server.state, "resume", ORLVANE_SERVER_CTL);
            ASSERT_EQ (code.value_or (-1), 0) << "server-ctl.sh resume: " << server.state.getChildFile ("server.log").loadFileAsString();
            killed = false;
        }

        /** The server's own answer for the product, validly signed. */
        juce::var realAnswer() const
        {
            Api api (server.apiBase());
            api.setToken (loadSession().token);
            const auto answer = api.post ("download", object ({ { "product", product }, { "platform", "windows" } }));
            EXPECT_TRUE (answer.isSuccess()) << answer.error << " " << answer.message;
            return answer.json;
        }

        const Task* waitForEnd (int timeoutMs = 20000)
        {
            runUntil ([&]
                      {
                          const auto* t = model->findTask (product);
                          return t == nullptr || t->state == TaskState::waiting || t->state == TaskState::failed; },
                      timeoutMs);
            return model->findTask (product);
        }

        RecordingLogger log;
        std::unique_ptr<Dorva> model;
        bool killed = false;
    };
} // namespace

TEST_F (ServerFaults, AServerKilledDuringATransferFailsItAndTryingAgainOnceItIsBackSucceeds)
{
    // the real offer, whose body the server holds back after its first 64 KiB, long enough to
    // be killed in the middle of it
    auto answer = realAnswer();
    const auto size = (juce::int64) answer["size"];
    const auto verified = answer["sha256"].toString();
    answer.getDynamicObject()->setProperty ("url", server.apiBase() + "/test/cut?length=" + juce::String (size) + "&bytes=65536&ms=60000");
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("download", object ({ { "answer", "status" }, { "status", 200 }, { "body", answer } })));

    model->install (product);
    const auto partial = downloadsFolder().getChildFile (product + "_" + answer["name"].toString() + ".part");
    ASSERT_TRUE (runUntil ([&]
                           {
                               const auto* t = model->findTask (product);
                               return t != nullptr && t->state == TaskState::downloading && t->downloaded > 0; }));
    ASSERT_TRUE (partial.existsAsFile());

    ASSERT_NO_FATAL_FAILURE (killServer());

    const auto* task = waitForEnd (InstallerTransfer::connectionTimeoutMs + 10000);
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::failed);
    EXPECT_EQ (task->message, interrupted);
    EXPECT_EQ (log.count ("! " + interrupted), 1);
    EXPECT_TRUE (runUntil ([&]
                           { return ! partial.exists(); }))
        << "no partial file stays";
    EXPECT_TRUE (downloadsFolder().findChildFiles (juce::File::findFiles, false).isEmpty());

    // "Try again" on the card: the failed task is dismissed and the product installed anew,
    // against the restarted server, which keeps its sessions and forgets the test's answer
    ASSERT_NO_FATAL_FAILURE (resumeServer());
    model->cancel (product);
    EXPECT_EQ (model->findTask (product), nullptr);
    model->install (product);

    task = waitForEnd();
    ASSERT_NE (task, nullptr);
    ASSERT_EQ (task->state, TaskState::waiting) << task->message;
    EXPECT_EQ (juce::File (task->file).getSize(), size);
    EXPECT_EQ (sha256OfFile (juce::File (task->file)), verified);
    EXPECT_FALSE (partial.exists());
    EXPECT_TRUE (model->isOnline());
}

TEST_F (ServerFaults, TheNetworkGoneDuringASignInFailsItWithTheUnreachableText)
{
    // a second model, signing in anew: its code is asked for, then the server is gone
    model.reset();
    clearSession();
    Dorva other (options());
    const auto email = uniqueEmail ("gone");
    std::optional<ApiResult> answer;

    other.requestCode (email, [&] (const ApiResult& r)
                       { answer = r; });
    ASSERT_TRUE (runUntil ([&]
                           { return answer.has_value(); }));
    ASSERT_TRUE (answer->isSuccess()) << answer->error;
    const auto code = server.codeFor (email);
    ASSERT_EQ (code.length(), 6);

    ASSERT_NO_FATAL_FAILURE (killServer());
    answer.reset();
    other.signIn (email, code, [&] (const ApiResult& r)
                  { answer = r; });
    ASSERT_TRUE (runUntil ([&]
                           { return answer.has_value(); },
                           InstallerTransfer::connectionTimeoutMs + 10000));

    EXPECT_EQ (answer->error, "network");
    EXPECT_EQ (Dorva::failureMessage (*answer), unreachable);
    EXPECT_FALSE (other.isOnline());
    EXPECT_EQ (other.getState(), SignInState::signedOut);
    EXPECT_FALSE (loadSession().token.isNotEmpty()) << "no session is stored";

    // asking for another code while the server is gone fails the same way
    answer.reset();
    other.requestCode (email, [&] (const ApiResult& r)
                       { answer = r; });
    ASSERT_TRUE (runUntil ([&]
                           { return answer.has_value(); },
                           InstallerTransfer::connectionTimeoutMs + 10000));
    EXPECT_EQ (Dorva::failureMessage (*answer), unreachable);

    // with the server back (which keeps no codes over a restart), a new code signs in
    ASSERT_NO_FATAL_FAILURE (resumeServer());
    answer.reset();
    other.requestCode (email, [&] (const ApiResult& r)
                       { answer = r; });
    ASSERT_TRUE (runUntil ([&]
                           { return answer.has_value(); }));
    ASSERT_TRUE (answer->isSuccess()) << answer->error << " " << answer->message;
    answer.reset();
    other.signIn (email, server.codeFor (email), [&] (const ApiResult& r)
                  { answer = r; });
    ASSERT_TRUE (runUntil ([&]
                           { return answer.has_value() && other.getBusy() == 0; }));
    EXPECT_TRUE (answer->isSuccess()) << answer->error << " " << answer->message;
    EXPECT_EQ (other.getState(), SignInState::signedIn);
    EXPECT_TRUE (other.isOnline());
}

TEST_F (ServerFaults, TheNetworkGoneDuringARefreshKeepsTheCachedLibrary)
{
    const auto products = model->getProducts().size();
    ASSERT_GT (products, 0u);
    const auto cached = libraryFile().loadFileAsString();
    ASSERT_TRUE (cached.isNotEmpty());
    const auto noticesBefore = model->getNotices().size();

    ASSERT_NO_FATAL_FAILURE (killServer());
    model->refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model->getBusy() == 0; },
                           InstallerTransfer::connectionTimeoutMs + 10000));

    // nothing to read but the offline state: the library stays as it was, without a notice
    EXPECT_FALSE (model->isOnline());
    EXPECT_EQ (model->getState(), SignInState::signedIn);
    EXPECT_TRUE (model->isCatalogueLoaded());
    EXPECT_EQ (model->getProducts().size(), products);
    EXPECT_EQ (model->getNotices().size(), noticesBefore);
    EXPECT_EQ (libraryFile().loadFileAsString(), cached);

    // a program started while the server is gone shows the cached library at once
    model.reset();
    model = std::make_unique<Dorva> (options());
    EXPECT_EQ (model->getState(), SignInState::signedIn);
    EXPECT_EQ (model->getProducts().size(), products);
    ASSERT_TRUE (runUntil ([&]
                           { return model->getBusy() == 0; },
                           InstallerTransfer::connectionTimeoutMs + 10000));
    EXPECT_FALSE (model->isOnline());
    EXPECT_EQ (model->getProducts().size(), products);
    EXPECT_TRUE (model->getNotices().empty());

    // and an install then fails with the same text, touching nothing of the library
    model->install (product);
    const auto* task = waitForEnd (InstallerTransfer::connectionTimeoutMs + 10000);
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->message, unreachable);
    EXPECT_EQ (model->getProducts().size(), products);

    // with the server back, the next refresh is online again
    ASSERT_NO_FATAL_FAILURE (resumeServer());
    model->refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model->getBusy() == 0; }));
    EXPECT_TRUE (model->isOnline());
    EXPECT_EQ (model->getProducts().size(), products);
}
} // namespace dorva
