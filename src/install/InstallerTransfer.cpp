#include "install/InstallerTransfer.h"

#include <atomic>

namespace dorva
{
namespace
{
    constexpr int blockBytes = 65536;
} // namespace

/** What the transfer's thread and its owner share: the owner may go before the thread ends. */
struct InstallerTransfer::State
{
    State (juce::URL a, juce::File t, juce::int64 size, Reports r)
        : address (std::move (a))
        , target (std::move (t))
        , expectedSize (size)
        , reports (std::move (r))
    {
        // nothing to wait for until the thread has started
        ended.signal();
    }

    TransferEnd transfer();
    void run();

    const juce::URL address;
    const juce::File target;
    const juce::int64 expectedSize;
    const Reports reports;

    std::atomic<bool> stopped { false };
    std::atomic<bool> running { false };
    /** The millisecond counter when the network last gave something (or the transfer began). */
    std::atomic<juce::uint32> lastActivity { 0 };
    /** Made and used on the transfer's thread; kept here so that the owner can cancel it. */
    std::unique_ptr<juce::WebInputStream> stream;
    std::atomic<juce::WebInputStream*> cancellable { nullptr };
    /** Whether the thread made the target file (and so deletes it when stopped). */
    bool madeTarget = false;
    juce::WaitableEvent ended { true };
};

TransferEnd InstallerTransfer::State::transfer()
{
    stream = std::make_unique<juce::WebInputStream> (address, false);
    stream->withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (0);

    // either this sees the stop, or the owner sees the stream and cancels it
    cancellable.store (stream.get());

    if (stopped.load() || ! stream->connect (nullptr) || stream->getStatusCode() != 200)
        return TransferEnd::interrupted;

    lastActivity.store (juce::Time::getMillisecondCounter());

    const auto announced = stream->getTotalLength();

    if (announced > expectedSize)
        return TransferEnd::oversize;

    target.deleteFile();
    juce::FileOutputStream out (target);
    madeTarget = out.openedOk();

    if (! madeTarget || ! out.setPosition (0) || out.truncate().failed())
        return TransferEnd::unwritable;

    juce::HeapBlock<char> block (blockBytes);
    juce::int64 written = 0;

    while (! stream->isExhausted() && ! stream->isError() && ! stopped.load())
    {
        // one byte more than may come is asked for, so that a body that goes on shows at once
        const auto wanted = (int) juce::jmin<juce::int64> (blockBytes - 1, expectedSize - written) + 1;
        const auto got = stream->read (block.getData(), wanted);

        if (got < 0)
            return TransferEnd::interrupted;

        // nothing more came: the end of the body, or an error that the checks below see
        if (got == 0)
            break;

        lastActivity.store (juce::Time::getMillisecondCounter());

        if (got > expectedSize - written)
            return TransferEnd::oversize;

        if (! out.write (block.getData(), (size_t) got))
            return TransferEnd::unwritable;

        written += got;

        if (reports.progress != nullptr)
            reports.progress (written);
    }

    out.flush();

    if (out.getStatus().failed())
        return TransferEnd::unwritable;

    if (stream->isError() || stopped.load() || (announced >= 0 && written < announced))
        return TransferEnd::interrupted;

    return TransferEnd::complete;
}

void InstallerTransfer::State::run()
{
    const auto end = transfer();

    if (stopped.load())
    {
        if (madeTarget)
            target.deleteFile();
    }
    else if (reports.finished != nullptr)
    {
        reports.finished (end);
    }

    running.store (false);
    ended.signal();
}

InstallerTransfer::InstallerTransfer (juce::URL address, juce::File target, juce::int64 expectedSize, Reports reports)
    : state (std::make_shared<State> (std::move (address), std::move (target), expectedSize, std::move (reports)))
{
}

InstallerTransfer::~InstallerTransfer()
{
    state->stopped.store (true);

    if (auto* stream = state->cancellable.load())
        stream->cancel();

    state->ended.wait (stopWaitMs);
}

bool InstallerTransfer::hasStalled() const
{
    return state->running.load() && juce::Time::getMillisecondCounter() - state->lastActivity.load() > (juce::uint32) connectionTimeoutMs;
}

bool InstallerTransfer::start()
{
    state->ended.reset();
    state->lastActivity.store (juce::Time::getMillisecondCounter());
    state->running.store (true);

    if (juce::Thread::launch ([s = state]
                              { s->run(); }))
        return true;

    state->running.store (false);
    state->ended.signal();
    return false;
}
} // namespace dorva
