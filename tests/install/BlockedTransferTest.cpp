// A transfer held by the server, stopped from outside: on Windows the blocked read returns as
// soon as its connection is cancelled, so the partial file is gone at once.

#include "ServerTestSupport.h"

#include "install/InstallerTransfer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

namespace dorva
{
namespace
{
    bool underWine()
    {
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }
} // namespace

TEST (BlockedTransfer, AReadHeldByTheServerEndsAtOnceWhenTheTransferIsStopped)
{
    if (underWine())
        GTEST_SKIP() << "Wine's WinINet lets a blocked read return only when the server sends or its time-out passes, "
                        "whoever closes the handle: that stopping a held transfer ends it at once is for real Windows to show";

    const test::ServerUnderTest server { juce::File (ORLVANE_DOWNLOAD_SERVER_STATE) };
    const juce::int64 size = 1 << 20;
    const int holdMs = 15000;
    // the first 64 KiB, then nothing until the server lets go
    const juce::URL held (server.apiBase() + "/test/cut?length=" + juce::String (size) + "&bytes=65536&ms=" + juce::String (holdMs));
    const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlvane-blocked-transfer-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".part");
    std::atomic<juce::int64> received { 0 };
    std::atomic<bool> finished { false };

    auto transfer = std::make_unique<InstallerTransfer> (held, target, size, InstallerTransfer::Reports { [&] (juce::int64 bytes)
                                                                                                          { received = bytes; },
                                                                                                          [&] (TransferEnd)
                                                                                                          { finished = true; } });
    ASSERT_TRUE (transfer->start());
    ASSERT_TRUE (test::runUntil ([&]
                                 { return received.load() >= 65536; },
                                 10000))
        << "the first part did not come";
    test::pump (300);
    ASSERT_TRUE (target.existsAsFile());

    const auto before = juce::Time::getMillisecondCounterHiRes();
    transfer.reset();
    const auto stopped = juce::Time::getMillisecondCounterHiRes() - before;
    EXPECT_TRUE (test::runUntil ([&]
                                 { return ! target.exists(); },
                                 2000))
        << "the partial file stays while the server holds the read";
    const auto gone = juce::Time::getMillisecondCounterHiRes() - before;
    std::printf ("stopping took %.0f ms, the partial file was gone after %.0f ms (the server holds for %d ms)\n", stopped, gone, holdMs);
    EXPECT_LT (gone, (double) holdMs / 2);
    EXPECT_FALSE (finished.load()) << "a stopped transfer reports nothing";
    target.deleteFile();
}
} // namespace dorva
