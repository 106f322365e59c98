#include "platform/SingleInstance.h"
#include "MessageWait.h"
#include "platform/Registry.h"
#include "platform/SecuredFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <windows.h>

#include <atomic>
#include <thread>

namespace dorva::platform
{
namespace
{
    constexpr int sendTimeoutMs = 5000;

    /** A name of the test's own (with a blank, as the program's has), so that tests, runs and
        processes left behind never meet. */
    juce::String freshApplicationName()
    {
        return "Orlvane Test " + juce::Uuid().toString().substring (0, 12);
    }

    /** Another process of the tests: the helper program beside this one, ended when it goes. */
    class Helper
    {
    public:
        explicit Helper (const juce::StringArray& args)
        {
            juce::StringArray command (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("single_instance_helper.exe").getFullPathName());
            command.addArray (args);
            started = process.start (command, 0);
        }

        ~Helper()
        {
            if (started && process.isRunning())
                process.kill();
        }

        /** Its exit code, or -1 when it did not start or end in time. */
        int exitCode (int timeoutMs = 20000)
        {
            if (! started || ! process.waitForProcessToFinish (timeoutMs))
                return -1;

            return (int) process.getExitCode();
        }

        void kill() { process.kill(); }

        bool isRunning() { return started && process.isRunning(); }

    private:
        juce::ChildProcess process;
        bool started = false;
    };

    /** The exit code of a helper run to its end. */
    int runHelper (const juce::StringArray& args)
    {
        return Helper (args).exitCode();
    }

    /** Pumps this thread's messages until the condition holds or the time is up. */
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMs = 10000)
    {
        return dorva::test::runUntil (condition, timeoutMs, 20);
    }

    /** Waits for a helper's file to appear with some text in it. */
    juce::String awaitFile (const juce::File& file, Helper& helper)
    {
        pumpUntil ([&]
                   { return file.getSize() > 0 || ! helper.isRunning(); });
        return file.loadFileAsString();
    }

    /** A later start in a process of its own that hands the line over; its exit code. */
    int sendFromHelper (const juce::String& app, const juce::String& line)
    {
        juce::TemporaryFile file;
        file.getFile().replaceWithData (line.toRawUTF8(), line.getNumBytesAsUTF8());
        return runHelper ({ "send", app, file.getFile().getFullPathName(), juce::String (sendTimeoutMs) });
    }

    /** The first instance in this process, with what it was given and where. */
    class Receiver
    {
    public:
        explicit Receiver (const juce::String& app)
            : instance (std::make_unique<SingleInstance> (app))
        {
        }

        bool listen()
        {
            return instance->listen ([&lines = lines, &elsewhere = elsewhere] (const juce::String& line)
                                     {
                                         lines.add (line);
                                         elsewhere += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1; });
        }

        bool awaitLines (int count)
        {
            return pumpUntil ([this, count]
                              { return lines.size() >= count; });
        }

        juce::StringArray lines;
        int elsewhere = 0; ///< lines that arrived on another thread than the message thread
        std::unique_ptr<SingleInstance> instance;
    };

    /** Wine keeps its own registry key. */
    bool underWine()
    {
        return registryKeyExists (RegistryHive::localMachine, "Software\\Wine");
    }

    /** Ends the instance on another thread; false when that has not come back within 10 s. */
    bool endsWithoutHanging (std::unique_ptr<SingleInstance> instance)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        std::thread ending ([instance = std::move (instance), done]() mutable
                            {
                                instance.reset();
                                done->store (true); });
        const auto ended = pumpUntil ([&]
                                      { return done->load(); });

        if (ended)
            ending.join();
        else
            ending.detach(); // the test has failed; the program ends without it

        return ended;
    }
} // namespace

// Another logon of the same user has another session number, so names of its own: a first
// instance of its own.
TEST (SingleInstance, NamesCarryThisUsersSidAndSession)
{
    const auto identity = currentInstanceIdentity();
    ASSERT_TRUE (identity.has_value());
    EXPECT_TRUE (identity->userSid.startsWith ("S-1-5-")) << identity->userSid;

    const auto suffix = "-" + identity->userSid + "-s" + juce::String (identity->sessionId);
    EXPECT_EQ (instanceLockName ("Orlvane Audio Manager", *identity), "Local\\Orlvane_20Audio_20Manager" + suffix);
    EXPECT_EQ (instancePipeName ("Orlvane Audio Manager", *identity), "\\\\.\\pipe\\Orlvane_20Audio_20Manager" + suffix);
}

TEST (SingleInstance, TheChannelCarriesItsDescriptor)
{
    const auto app = freshApplicationName();
    const auto identity = currentInstanceIdentity();
    ASSERT_TRUE (identity.has_value());
    Receiver first (app);
    ASSERT_TRUE (first.instance->isFirst());

    // reading the descriptor opens the pipe as a client, which comes and goes before the
    // instance listens
    const auto descriptor = securityDescriptorText (instancePipeName (app, *identity));
    EXPECT_EQ (descriptor.value_or ("<none>"), instanceObjectSecurity (identity->userSid));

    ASSERT_TRUE (first.listen());
    EXPECT_EQ (sendFromHelper (app, "--background"), 0);
    ASSERT_TRUE (first.awaitLines (1));
    EXPECT_EQ (first.lines, juce::StringArray ("--background"));
}

TEST (SingleInstance, LaterStartsHandTheirLinesToTheFirstOnItsMessageThread)
{
    const auto app = freshApplicationName();
    Receiver first (app);
    ASSERT_TRUE (first.instance->isFirst());
    ASSERT_TRUE (first.listen());
    EXPECT_FALSE (first.listen()) << "listens once";
    EXPECT_FALSE (first.instance->sendToFirst ("x", 100)) << "the first has nobody to hand over to";

    const juce::StringArray lines {
        "--background",
        "orlvane://product/zaz\xcc\x87o\xcc\x81\xc5\x82\xc4\x87?x=1&y=%22two%22",
        "\"C:\\Program Files\\Orlvane Audio\\Manager.exe\" \"orlvane://open?q=\\\"quoted\\\"\"",
        juce::String::fromUTF8 ("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84 \xe2\x98\x83 \xf0\x9d\x84\x9e"),
        "\t two\r\nlines ",
        "", // a start without arguments
        juce::String::repeatedString ("a", (int) maxInstanceMessageBytes),
    };

    for (const auto& line : lines)
        EXPECT_EQ (sendFromHelper (app, line), 0) << line.substring (0, 80);

    ASSERT_TRUE (first.awaitLines (lines.size()));
    EXPECT_EQ (first.lines, lines);
    EXPECT_EQ (first.elsewhere, 0);

    // a line over the limit is not sent at all
    EXPECT_EQ (sendFromHelper (app, juce::String::repeatedString ("a", (int) maxInstanceMessageBytes + 1)), 1);
    pumpUntil ([]
               { return false; },
               300);
    EXPECT_EQ (first.lines.size(), lines.size());
}

TEST (SingleInstance, TheFirstMayBeAnotherProcessAndTheNextStartAfterItIsFirst)
{
    const auto app = freshApplicationName();
    juce::TemporaryFile out;
    const auto ready = out.getFile().withFileExtension ("ready");
    Helper holder ({ "hold", app, out.getFile().getFullPathName() });
    ASSERT_EQ (awaitFile (ready, holder), "first");

    {
        SingleInstance later (app);
        EXPECT_FALSE (later.isFirst());
        EXPECT_FALSE (later.listen ([] (const juce::String&) {}));
        EXPECT_TRUE (later.sendToFirst ("orlvane://product/one \"two\"", sendTimeoutMs));
    }

    const auto got = awaitFile (out.getFile(), holder);
    EXPECT_EQ (juce::JSON::fromString (got.upToFirstOccurrenceOf ("\n", false, false)).toString(), "orlvane://product/one \"two\"");
    EXPECT_EQ (runHelper ({ "probe", app }), 11);

    // a first instance that ends without tidying up (killed) leaves neither lock nor pipe behind
    holder.kill();
    ASSERT_NE (holder.exitCode(), -1) << "the holder ended";
    Receiver next (app);
    EXPECT_TRUE (next.instance->isFirst());
    ASSERT_TRUE (next.listen());
    EXPECT_EQ (sendFromHelper (app, "--background"), 0);
    ASSERT_TRUE (next.awaitLines (1));
    EXPECT_EQ (next.lines[0], "--background");

    // and once this one goes, the next start is first again
    EXPECT_EQ (runHelper ({ "probe", app }), 11);
    ASSERT_TRUE (endsWithoutHanging (std::move (next.instance)));
    EXPECT_EQ (runHelper ({ "probe", app }), 10);
}

TEST (SingleInstance, MalformedMessagesAreDroppedAndTheInstanceListensOn)
{
    const auto app = freshApplicationName();
    Receiver first (app);
    ASSERT_TRUE (first.listen());

    juce::StringArray expected;

    for (const auto* kind : { "garbage", "huge-length", "over-limit", "short", "bad-utf8", "zero-byte" })
    {
        juce::TemporaryFile ready;
        // closed by the instance without an answer
        EXPECT_EQ (runHelper ({ "hostile", app, kind, ready.getFile().getFullPathName() }), 0) << kind;
        EXPECT_EQ (ready.getFile().loadFileAsString(), kind) << "it connected and sent";

        const auto line = "orlvane://after/" + juce::String (kind);
        EXPECT_EQ (sendFromHelper (app, line), 0) << kind;
        expected.add (line);
    }

    ASSERT_TRUE (first.awaitLines (expected.size()));
    pumpUntil ([]
               { return false; },
               300);
    EXPECT_EQ (first.lines, expected);
}

TEST (SingleInstance, AClientThatSendsNothingDoesNotHoldUpTheNext)
{
    const auto app = freshApplicationName();
    Receiver first (app);
    ASSERT_TRUE (first.listen());

    juce::TemporaryFile ready;
    Helper silent ({ "hostile", app, "silent", ready.getFile().getFullPathName() });
    ASSERT_EQ (awaitFile (ready.getFile(), silent), "silent");

    // sent while the silent client is still connected
    EXPECT_TRUE (silent.isRunning());
    EXPECT_EQ (sendFromHelper (app, "orlvane://product/next"), 0);
    ASSERT_TRUE (first.awaitLines (1));
    EXPECT_EQ (first.lines, juce::StringArray ("orlvane://product/next"));
    EXPECT_EQ (silent.exitCode(), 0) << "the silent client was let go without an answer";
}

TEST (SingleInstance, TheListenerEndsWhenTheInstanceGoesAndNothingArrivesAfter)
{
    const auto app = freshApplicationName();

    {
        // idle: waiting for the next client
        Receiver first (app);
        ASSERT_TRUE (first.listen());
        EXPECT_TRUE (endsWithoutHanging (std::move (first.instance)));
    }

    {
        // with a client connected that sends nothing
        Receiver first (app);
        ASSERT_TRUE (first.listen());
        juce::TemporaryFile ready;
        Helper silent ({ "hostile", app, "silent", ready.getFile().getFullPathName() });
        ASSERT_EQ (awaitFile (ready.getFile(), silent), "silent");
        EXPECT_TRUE (endsWithoutHanging (std::move (first.instance)));
        EXPECT_EQ (silent.exitCode(), 0);
    }

    {
        // a line taken but not yet delivered when the instance goes is never delivered
        Receiver first (app);
        ASSERT_TRUE (first.listen());
        EXPECT_EQ (sendFromHelper (app, "orlvane://late"), 0);
        first.instance.reset();
        pumpUntil ([]
                   { return false; },
                   300);
        EXPECT_TRUE (first.lines.isEmpty());
    }
}

TEST (SingleInstance, APipeThatAnotherProgramMadeFirstIsNotJoined)
{
    const auto app = freshApplicationName();
    juce::TemporaryFile ready;
    Helper squatter ({ "squat", app, ready.getFile().getFullPathName() });
    ASSERT_EQ (awaitFile (ready.getFile(), squatter), "squatting");

    SingleInstance first (app);
    EXPECT_TRUE (first.isFirst()) << "the lock was free";

    if (underWine())
        GTEST_SKIP() << "Wine 8 ignores FILE_FLAG_FIRST_PIPE_INSTANCE (a second CreateNamedPipe of a name that exists "
                        "succeeds, also with other pipe settings): that a pipe made beforehand by another program is "
                        "noticed instead of joined needs real Windows";

    EXPECT_FALSE (first.listen ([] (const juce::String&) {})) << "but the channel's name was taken";
}

TEST (SingleInstance, ARemoteClientCannotReachTheChannel)
{
    if (underWine())
        GTEST_SKIP() << "Wine reaches no pipe through the network (\\\\127.0.0.1\\pipe\\...), so that a remote client is "
                        "refused needs real Windows";

    // through the loopback address a client is a remote one, as from another computer
    const auto remoteName = [] (const juce::String& localName)
    { return localName.replace ("\\\\.\\pipe\\", "\\\\127.0.0.1\\pipe\\"); };
    const auto connects = [] (const juce::String& name)
    {
        const auto handle = CreateFileW (name.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool opened = handle != INVALID_HANDLE_VALUE;

        if (opened)
            CloseHandle (handle);

        return opened;
    };

    // a pipe that admits remote clients shows that this computer serves pipes to the network
    const auto control = "\\\\.\\pipe\\orlvane-remote-control-" + juce::Uuid().toString();
    const auto open = CreateNamedPipeW (control.toWideCharPointer(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE (open, INVALID_HANDLE_VALUE);
    const bool served = connects (remoteName (control));
    CloseHandle (open);

    if (! served)
        GTEST_SKIP() << "this computer serves no pipes to the network (the Server service is off), so no remote client can come";

    const auto app = freshApplicationName();
    const auto identity = currentInstanceIdentity();
    ASSERT_TRUE (identity.has_value());
    Receiver first (app);
    ASSERT_TRUE (first.instance->isFirst());
    ASSERT_TRUE (first.listen());
    EXPECT_FALSE (connects (remoteName (instancePipeName (app, *identity))));
    EXPECT_EQ (sendFromHelper (app, "--background"), 0) << "a local client still gets through";
    EXPECT_TRUE (first.awaitLines (1));
}
} // namespace dorva::platform
