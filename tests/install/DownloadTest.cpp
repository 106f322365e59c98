// Downloads and their verification in the model, against the real reference server under Wine.

#include "ServerTestSupport.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/crypto/Sha256.h"
#include "install/InstallerTransfer.h"
#include "model/Library.h"
#include "model/Session.h"
#include "platform/Registry.h"

namespace dorva
{
namespace
{
    using namespace test;

    const ServerUnderTest server { juce::File (ORLVANE_DOWNLOAD_SERVER_STATE) };
    const juce::String product = "aurora-reverb";

    juce::File downloadsFolder() { return localDataFolder().getChildFile ("Downloads"); }

    juce::var copyOf (const juce::var& v) { return juce::JSON::parse (juce::JSON::toString (v)); }

    class Downloads : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            downloadsFolder().deleteRecursively();
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            // these tests end where the install job would begin
            o.holdJobs = true;
            model = std::make_unique<Dorva> (o);
            ASSERT_NO_FATAL_FAILURE (signIn (*model, server, uniqueEmail ("download")));

            // the server's own answer for the product, validly signed, for the tests to vary
            Api api (server.apiBase());
            api.setToken (loadSession().token);
            const auto answer = api.post ("download", object ({ { "product", product }, { "platform", "windows" } }));
            ASSERT_TRUE (answer.isSuccess()) << answer.error << " " << answer.message;
            realAnswer = answer.json;
        }

        void TearDown() override
        {
            model.reset();
            server.clearOverrides();
            downloadsFolder().deleteRecursively();
        }

        /** The next download answer is this body (status 200). */
        void answerWith (const juce::var& body) { server.overrideAnswer ("download", object ({ { "answer", "status" }, { "status", 200 }, { "body", body } })); }

        juce::var answerWith (const char* member, const juce::var& value)
        {
            auto body = copyOf (realAnswer);
            body.getDynamicObject()->setProperty (member, value);
            answerWith (body);
            return body;
        }

        const Task* waitForEnd (const juce::String& code = product)
        {
            runUntil ([&]
                      {
                          const auto* t = model->findTask (code);
                          return t == nullptr || t->state == TaskState::waiting || t->state == TaskState::failed; });
            return model->findTask (code);
        }

        /** The server's own answer for another product. */
        juce::var realAnswerFor (const juce::String& code)
        {
            Api api (server.apiBase());
            api.setToken (loadSession().token);
            const auto answer = api.post ("download", object ({ { "product", code }, { "platform", "windows" } }));
            EXPECT_TRUE (answer.isSuccess()) << answer.error << " " << answer.message;
            return answer.json;
        }

        /** Waits for the task to end, which must be a failure with this message. */
        void expectFailure (const juce::String& message)
        {
            const auto* task = waitForEnd();
            ASSERT_NE (task, nullptr);
            EXPECT_EQ (task->state, TaskState::failed);
            EXPECT_EQ (task->message, message);
        }

        juce::File installerFile() const { return downloadsFolder().getChildFile (product + "_" + realAnswer["name"].toString()); }
        juce::File partialFile() const { return installerFile().getSiblingFile (installerFile().getFileName() + ".part"); }

        std::unique_ptr<Dorva> model;
        juce::var realAnswer;
    };
} // namespace

TEST_F (Downloads, AVerifiedInstallerWaitsForTheJob)
{
    model->install (product);
    const auto* task = model->findTask (product);
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::preparing);

    model->install (product);
    EXPECT_EQ (model->getTasks().size(), 1u) << "a second install of the same product does nothing";

    task = waitForEnd();
    ASSERT_NE (task, nullptr);
    ASSERT_EQ (task->state, TaskState::waiting) << task->message;
    EXPECT_EQ (task->version, realAnswer["version"].toString());
    EXPECT_EQ (task->downloaded, task->size);
    EXPECT_EQ (juce::File (task->file), installerFile());
    EXPECT_EQ (installerFile().getSize(), (juce::int64) realAnswer["size"]);
    EXPECT_EQ (sha256OfFile (installerFile()), realAnswer["sha256"].toString());
    EXPECT_FALSE (installerFile().getSiblingFile (installerFile().getFileName() + ".part").exists());
    EXPECT_TRUE (model->getNotices().empty());

    // cancelling a waiting task keeps the installer; installing again reuses it without a transfer
    const auto modified = installerFile().getLastModificationTime();
    model->cancel (product);
    EXPECT_EQ (model->findTask (product), nullptr);
    EXPECT_TRUE (installerFile().existsAsFile());

    model->install (product);
    task = waitForEnd();
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::waiting) << task->message;
    EXPECT_EQ (installerFile().getLastModificationTime(), modified);
}

TEST_F (Downloads, ProductsOfferingTheSameFileNameKeepTheirOwnInstallers)
{
    // another product whose offer carries the same file name as this one's
    const juce::String other = "ember-drive";
    auto otherAnswer = realAnswerFor (other);
    ASSERT_NE (otherAnswer["sha256"].toString(), realAnswer["sha256"].toString());
    otherAnswer.getDynamicObject()->setProperty ("name", realAnswer["name"]);

    model->install (product);
    const auto* task = waitForEnd();
    ASSERT_NE (task, nullptr);
    ASSERT_EQ (task->state, TaskState::waiting) << task->message;
    const juce::File verified (task->file);

    answerWith (otherAnswer);
    model->install (other);
    const auto* otherTask = waitForEnd (other);
    ASSERT_NE (otherTask, nullptr);
    ASSERT_EQ (otherTask->state, TaskState::waiting) << otherTask->message;
    const juce::File otherFile (otherTask->file);

    EXPECT_NE (otherFile, verified);
    EXPECT_EQ (sha256OfFile (verified), realAnswer["sha256"].toString()) << "the first installer is untouched";
    EXPECT_EQ (sha256OfFile (otherFile), otherAnswer["sha256"].toString());

    // a damaged kept file of the other product is deleted, and only that one
    model->cancel (other);
    juce::MemoryBlock junk ((size_t) (juce::int64) otherAnswer["size"], true);
    ASSERT_TRUE (otherFile.replaceWithData (junk.getData(), junk.getSize()));
    answerWith (otherAnswer);
    model->install (other);
    otherTask = waitForEnd (other);
    ASSERT_NE (otherTask, nullptr);
    EXPECT_EQ (otherTask->message, "The downloaded file is damaged (its checksum does not match). Please try again.");
    EXPECT_FALSE (otherFile.exists());
    EXPECT_EQ (sha256OfFile (verified), realAnswer["sha256"].toString());
    EXPECT_EQ (model->findTask (product)->state, TaskState::waiting);
}

TEST_F (Downloads, RefusedAnswersFailWithTheirReason)
{
    const juce::String unsafe = "The download address is not safe. Please try again later.";
    const juce::String unsigned_ = "The download has no valid Orlvane Audio signature, so it was not installed.";

    struct Case
    {
        const char* what;
        const char* member;
        juce::var value;
        juce::String message;
    };

    const auto url = realAnswer["url"].toString();
    const Case cases[] = {
        { "another product", "product", "ember-drive", unsafe },
        { "another platform", "platform", "macos", unsafe },
        { "plain http", "url", url.replace ("https://", "http://"), unsafe },
        { "size 0", "size", 0, unsafe },
        { "version with a blank", "version", "2.1 beta", unsafe },
        { "an .msi name", "name", "AuroraReverb-2.1.0-Setup.msi", unsafe },
        { "a name with a folder", "name", "..\\AuroraReverb.exe", unsafe },
        { "upper-case hash digits are lower-cased, then the signature holds", "sha256", realAnswer["sha256"].toString().toUpperCase(), {} },
        { "another size", "size", (juce::int64) realAnswer["size"] + 1, unsigned_ },
        { "another version", "version", "2.1.1", unsigned_ },
        { "unknown key", "signature_kid", 7, unsigned_ },
        { "signature of padding", "signature", realAnswer["signature"].toString() + "=", unsigned_ },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answerWith (c.member, c.value);
        model->install (product);
        const auto* task = waitForEnd();
        ASSERT_NE (task, nullptr);

        if (c.message.isEmpty())
        {
            EXPECT_EQ (task->state, TaskState::waiting) << task->message;
        }
        else
        {
            EXPECT_EQ (task->state, TaskState::failed);
            EXPECT_EQ (task->message, c.message);
            EXPECT_EQ (model->getNotices().back().text, c.message);
            EXPECT_TRUE (model->getNotices().back().isError);
            EXPECT_FALSE (installerFile().exists());
        }

        model->cancel (product);
        EXPECT_EQ (model->findTask (product), nullptr) << "cancelling a failed task dismisses it";
        installerFile().deleteFile();
    }
}

TEST_F (Downloads, AnAnswerWithoutProductAndPlatformIsAccepted)
{
    auto body = copyOf (realAnswer);
    body.getDynamicObject()->removeProperty ("product");
    body.getDynamicObject()->removeProperty ("platform");
    answerWith (body);
    model->install (product);
    const auto* task = waitForEnd();
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::waiting) << task->message;
}

TEST_F (Downloads, ServerErrorsBecomeTheTaskMessage)
{
    ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("download", object ({ { "answer", "status" }, { "status", 400 }, { "error", "invalid_request" }, { "message", "no such product" } })));
    model->install (product);
    ASSERT_NO_FATAL_FAILURE (expectFailure ("The server did not accept the request: no such product"));
}

TEST_F (Downloads, AMissingFileOnTheServerFailsAsInterruptedAndLeavesNothing)
{
    answerWith ("url", server.origin() + "/files/no-such-installer.exe");
    model->install (product);
    ASSERT_NO_FATAL_FAILURE (expectFailure ("The download was interrupted. Check the internet connection and try again."));
    EXPECT_FALSE (installerFile().exists());
    EXPECT_FALSE (installerFile().getSiblingFile (installerFile().getFileName() + ".part").exists());
}

TEST_F (Downloads, ATransferCutByTheServerFailsAsInterrupted)
{
    const auto size = (juce::int64) realAnswer["size"];
    const struct
    {
        const char* what;
        juce::String url;
        const char* accountAnswer;
    } cases[] = {
        // endpoints that the server answers by cutting the connection, or with an error
        { "no answer at all", server.apiBase() + "/account", "drop" },
        { "an error page", server.apiBase() + "/account", "error-500" },
        { "half of the announced body", server.apiBase() + "/test/cut?length=" + juce::String (size) + "&bytes=" + juce::String (size / 2), nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answerWith ("url", c.url);

        if (c.accountAnswer != nullptr)
        {
            ASSERT_NO_FATAL_FAILURE (server.overrideAnswer ("account", object ({ { "answer", c.accountAnswer } })));
        }

        model->install (product);
        ASSERT_NO_FATAL_FAILURE (expectFailure ("The download was interrupted. Check the internet connection and try again."));
        EXPECT_FALSE (installerFile().exists());
        EXPECT_FALSE (partialFile().exists());
        model->cancel (product);
    }
}

TEST_F (Downloads, ARedirectIsNotFollowed)
{
    // even to the very installer that was offered, and to a plain http address
    const auto url = realAnswer["url"].toString();

    for (const auto& location : { url, url.replace ("https://", "http://") })
    {
        SCOPED_TRACE (location);
        answerWith ("url", server.apiBase() + "/test/redirect-302?location=" + juce::URL::addEscapeChars (location, true));
        model->install (product);
        ASSERT_NO_FATAL_FAILURE (expectFailure ("The download was interrupted. Check the internet connection and try again."));
        EXPECT_FALSE (installerFile().exists());
        EXPECT_FALSE (partialFile().exists());
        model->cancel (product);
        installerFile().deleteFile();
    }
}

TEST_F (Downloads, MoreBytesThanTheVerifiedSizeEndTheTransferAsDamaged)
{
    const auto size = (juce::int64) realAnswer["size"];
    const struct
    {
        const char* what;
        juce::String url;
    } cases[] = {
        { "a body without a length that never ends", server.apiBase() + "/test/oversize?ms=10" },
        { "a body announced one byte longer", server.apiBase() + "/test/cut?length=" + juce::String (size + 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answerWith ("url", c.url);
        model->install (product);

        // the partial file never grows beyond the verified size while the transfer goes on
        juce::int64 largest = 0;
        runUntil ([&]
                  {
                      largest = juce::jmax (largest, partialFile().getSize());
                      const auto* t = model->findTask (product);
                      return t == nullptr || t->state == TaskState::failed || t->state == TaskState::waiting; });

        const auto* task = model->findTask (product);
        ASSERT_NE (task, nullptr);
        EXPECT_EQ (task->state, TaskState::failed);
        EXPECT_EQ (task->message, "The downloaded file is damaged (its checksum does not match). Please try again.");
        EXPECT_LE (largest, size);
        EXPECT_FALSE (installerFile().exists());
        EXPECT_FALSE (partialFile().exists());
        model->cancel (product);
    }
}

TEST_F (Downloads, ProgressArrivesAtMostEvery120Milliseconds)
{
    // the size of the installer in blocks of 64 KiB, one every 100 ms
    const auto size = (juce::int64) realAnswer["size"];
    answerWith ("url", server.apiBase() + "/test/oversize?ms=100&bytes=" + juce::String (size));

    struct Progress : juce::ChangeListener
    {
        explicit Progress (Dorva& m)
            : model (&m)
        {
            model->addChangeListener (this);
        }

        ~Progress() override { model->removeChangeListener (this); }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            if (const auto* t = model->findTask (product); t != nullptr && t->state == TaskState::downloading && t->downloaded != values.getLast())
                values.add (t->downloaded);
        }

        Dorva* model;
        juce::Array<juce::int64> values { 0 };
    } progress (*model);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    model->install (product);
    // the body has the size, but not the bytes
    ASSERT_NO_FATAL_FAILURE (expectFailure ("The downloaded file is damaged (its checksum does not match). Please try again."));
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;

    std::printf ("%d progress values in %.0f ms\n", progress.values.size() - 1, took);
    EXPECT_GE (progress.values.size(), 3) << "progress is shown while the transfer goes on";
    EXPECT_LE (progress.values.size() - 1, (int) (took / 120.0) + 1);

    for (int i = 1; i < progress.values.size(); ++i)
    {
        EXPECT_GT (progress.values[i], progress.values[i - 1]);
        EXPECT_LE (progress.values[i], size);
    }
}

TEST_F (Downloads, TheMessageThreadRunsWhileTheServerHoldsBackItsAnswer)
{
    // ticks of a timer on the message thread, and the longest time between two of them
    struct Ticks : juce::Timer
    {
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longestGap = juce::jmax (longestGap, now - last);
            last = now;
        }

        double last = juce::Time::getMillisecondCounterHiRes();
        double longestGap = 0;
    } ticks;

    ticks.startTimer (20);
    answerWith ("url", server.apiBase() + "/test/slow?ms=5000");
    model->install (product);
    // the short answer that finally comes is not the installer
    ASSERT_NO_FATAL_FAILURE (expectFailure ("The downloaded file is damaged (its checksum does not match). Please try again."));
    ticks.stopTimer();

    std::printf ("longest pause of the message thread while the download connected: %.0f ms\n", ticks.longestGap);
    EXPECT_LT (ticks.longestGap, 2000.0) << "the server held back its answer for 5000 ms";
}

TEST_F (Downloads, AnUnwritableFolderIsNamed)
{
    // a file where the folder should be: the folder cannot be made
    ASSERT_TRUE (localDataFolder().createDirectory());
    ASSERT_TRUE (downloadsFolder().replaceWithText ("in the way"));

    model->install (product);
    ASSERT_NO_FATAL_FAILURE (expectFailure ("Cannot write to the folder " + downloadsFolder().getFullPathName()
                                            + ". Check that your user profile folder is writable."));
    downloadsFolder().deleteFile();
}

TEST_F (Downloads, AKeptFileOfTheRightSizeButOtherBytesIsDamaged)
{
    ASSERT_TRUE (downloadsFolder().createDirectory());
    juce::MemoryBlock junk ((size_t) (juce::int64) realAnswer["size"], true);
    ASSERT_TRUE (installerFile().replaceWithData (junk.getData(), junk.getSize()));

    model->install (product);
    ASSERT_NO_FATAL_FAILURE (expectFailure ("The downloaded file is damaged (its checksum does not match). Please try again."));
    EXPECT_FALSE (installerFile().exists());
}

TEST_F (Downloads, AServerThatStopsAnsweringFailsTheTransferAfterTheTimeOut)
{
    // Wine's WinINet waits for as long as the server does: the model does not
    const juce::String other = "ember-drive";
    const auto otherAnswer = realAnswerFor (other);
    const juce::String stall = "25000";

    answerWith ("url", server.apiBase() + "/test/slow?ms=" + stall);
    model->install (product);
    ASSERT_TRUE (runUntil ([&]
                           { return model->findTask (product)->state == TaskState::downloading; }));

    auto stalled = copyOf (otherAnswer);
    stalled.getDynamicObject()->setProperty ("url", server.apiBase() + "/test/cut?length=" + otherAnswer["size"].toString() + "&bytes=65536&ms=" + stall);
    answerWith (stalled);
    model->install (other);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    const auto ended = [&] (const juce::String& code)
    { const auto* t = model->findTask (code); return t != nullptr && t->state == TaskState::failed; };
    EXPECT_TRUE (runUntil ([&]
                           { return ended (product) && ended (other); },
                           InstallerTransfer::connectionTimeoutMs + 10000));
    std::printf ("the stalled transfers failed after %.0f ms\n", juce::Time::getMillisecondCounterHiRes() - before);

    for (const auto& code : { product, other })
    {
        SCOPED_TRACE (code);
        EXPECT_EQ (model->findTask (code)->message, "The download was interrupted. Check the internet connection and try again.");
        const auto partial = downloadsFolder().getChildFile (code + "_" + (code == product ? realAnswer : otherAnswer)["name"].toString() + ".part");
        EXPECT_TRUE (runUntil ([&]
                               { return ! partial.exists(); },
                               InstallerTransfer::connectionTimeoutMs + 5000))
            << "the transfer's thread deletes it once the network library lets go";
    }
}

TEST_F (Downloads, CancellingATransferLeavesNoPartialFileAndNoTask)
{
    const auto size = (juce::int64) realAnswer["size"];
    const struct
    {
        const char* what;
        juce::String url;
        bool partialBeforeCancel;
    } cases[] = {
        // addresses that keep the transfer running: the server holds back its answer, or the
        // rest of the body after a first part
        { "while connecting", server.apiBase() + "/test/slow?ms=4000", false },
        { "while reading", server.apiBase() + "/test/cut?length=" + juce::String (size) + "&bytes=65536&ms=4000", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answerWith ("url", c.url);
        model->install (product);
        ASSERT_TRUE (runUntil ([&]
                               { const auto* t = model->findTask (product); return t != nullptr && t->state == TaskState::downloading && partialFile().exists() == c.partialBeforeCancel; }));
        pump (200);

        // a connect or read blocked in the network library must not hold the message thread
        const auto before = juce::Time::getMillisecondCounterHiRes();
        model->cancel (product);
        const auto took = juce::Time::getMillisecondCounterHiRes() - before;
        std::printf ("cancelling %s took %.0f ms\n", c.what, took);
        EXPECT_LT (took, 2000.0) << "the server holds the transfer for 4000 ms";
        EXPECT_EQ (model->findTask (product), nullptr);

        // Wine's WinINet lets a blocked call return only when the server answers or the time-out
        // passes, whoever closes its handle: the transfer's thread deletes its partial file then
        EXPECT_TRUE (runUntil ([&]
                               { return ! partialFile().exists(); },
                               InstallerTransfer::connectionTimeoutMs + 5000));
        EXPECT_EQ (model->findTask (product), nullptr);
    }

    // the model, destroyed while a transfer is held, does not wait for the network either
    answerWith ("url", cases[1].url);
    model->install (product);
    ASSERT_TRUE (runUntil ([&]
                           { return partialFile().exists(); }));
    pump (200);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    model.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    std::printf ("destroying the model while reading took %.0f ms\n", took);
    EXPECT_LT (took, 2000.0);
    EXPECT_TRUE (runUntil ([&]
                           { return ! partialFile().exists(); },
                           InstallerTransfer::connectionTimeoutMs + 5000));
}

TEST_F (Downloads, UpdateAllStartsOnlyProductsWithAnUpdate)
{
    // an older aurora-reverb known from a receipt of this user; nothing else installed
    const juce::String key = "Software\\Orlvane Audio\\Installed\\" + product;
    ASSERT_FALSE (platform::registryKeyExists (platform::RegistryHive::currentUser, key));
    struct RemoveAtEnd
    {
        juce::String key;
        ~RemoveAtEnd() { platform::deleteRegistryKey (platform::RegistryHive::currentUser, key); }
    } removeAtEnd { key };
    ASSERT_TRUE (platform::writeRegistryString (platform::RegistryHive::currentUser, key, "receipt", "{\"product\":\"aurora-reverb\",\"name\":\"Aurora Reverb\",\"version\":\"2.0.0\",\"installed_at\":\"2026-01-01\"}"));
    model->refreshInstalled();

    model->updateAll();
    EXPECT_EQ (model->getTasks().size(), 1u);
    EXPECT_NE (model->findTask (product), nullptr);

    const auto* task = waitForEnd();
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::waiting) << task->message;

    // the same release offered to an installed newer version is refused
    ASSERT_TRUE (platform::writeRegistryString (platform::RegistryHive::currentUser, key, "receipt", "{\"product\":\"aurora-reverb\",\"name\":\"Aurora Reverb\",\"version\":\"9.0\",\"installed_at\":\"2026-01-01\"}"));
    model->refreshInstalled();
    model->cancel (product);
    model->install (product);
    ASSERT_NO_FATAL_FAILURE (expectFailure ("The offered version is older than the one you have, so it was not installed."));
}

TEST_F (Downloads, ProductsThatCannotBeInstalledStartNothing)
{
    for (const auto* code : { "meridian-eq", "harbor-tuner", "no-such-product" })
    {
        SCOPED_TRACE (code);
        model->install (code);
        EXPECT_EQ (model->findTask (code), nullptr);
    }
}
} // namespace dorva
