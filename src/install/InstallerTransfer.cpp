#include "install/InstallerTransfer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace dorva
{
namespace
{
    /** One read from the network. */
    constexpr int blockBytes = 65536;
    /** What the writer takes at a time: handing a block over wakes a thread, which under Wine
        costs a server round trip, so reads are gathered up to this, or for at most
        gatherMs, so that a slow download still shows its progress. */
    constexpr int writeBytes = 16 * blockBytes;
    constexpr juce::uint32 gatherMs = 50;
    /** Writes read and not yet written: the next reads go on while the disk takes the last. */
    constexpr int blocksInFlight = 4;

    /** Writes the blocks the transfer read, in order, on a thread of its own, and reports the
        bytes written after each. At most blocksInFlight blocks wait. */
    class BlockWriter
    {
    public:
        BlockWriter (juce::FileOutputStream& file, std::function<void (juce::int64)> progress)
            : out (file)
            , report (std::move (progress))
        {
            for (auto& block : blocks)
            {
                block.data.malloc (writeBytes);
                free.push_back (&block);
            }

            thread = std::thread ([this]
                                  { writeAll(); });
        }

        ~BlockWriter() { finish(); }

        /** A block to read into; nothing once a write failed. */
        char* take()
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this]
                          { return ! free.empty() || failed; });

            if (failed)
                return nullptr;

            current = free.front();
            free.pop_front();
            return current->data.getData();
        }

        /** Hands the block last taken to the writer, with the bytes read into it. */
        void give (int bytes)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                current->bytes = bytes;
                filled.push_back (current);
                current = nullptr;
            }

            changed.notify_all();
        }

        /** Waits for every block given to be written; false when a write failed. */
        bool finish()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (current != nullptr)
                {
                    free.push_back (current);
                    current = nullptr;
                }

                ending = true;
            }

            changed.notify_all();

            if (thread.joinable())
                thread.join();

            return ! failed;
        }

    private:
        struct Block
        {
            juce::HeapBlock<char> data;
            int bytes = 0;
        };

        void writeAll()
        {
            juce::int64 written = 0;

            for (;;)
            {
                Block* block = nullptr;
                {
                    std::unique_lock<std::mutex> lock (mutex);
                    changed.wait (lock, [this]
                                  { return ! filled.empty() || ending; });

                    if (filled.empty())
                        return;

                    block = filled.front();
                    filled.pop_front();
                }

                const auto ok = out.write (block->data.getData(), (size_t) block->bytes);
                written += block->bytes;

                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    free.push_back (block);
                    failed = failed || ! ok;
                }

                changed.notify_all();

                if (! ok)
                    return;

                if (report != nullptr)
                    report (written);
            }
        }

        juce::FileOutputStream& out;
        const std::function<void (juce::int64)> report;
        Block blocks[blocksInFlight];
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Block*> free, filled;
        Block* current = nullptr;
        bool failed = false, ending = false;
        std::thread thread;
    };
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

    juce::int64 received = 0;
    auto outcome = TransferEnd::complete;
    {
        BlockWriter writer (out, reports.progress);
        char* block = nullptr;
        int gathered = 0;
        juce::uint32 gatherStart = 0;

        const auto hand = [&]
        {
            if (block != nullptr && gathered > 0)
                writer.give (gathered);

            block = nullptr;
            gathered = 0;
        };

        while (! stream->isExhausted() && ! stream->isError() && ! stopped.load())
        {
            if (block == nullptr)
            {
                block = writer.take();
                gatherStart = juce::Time::getMillisecondCounter();

                if (block == nullptr)
                    break;
            }

            // one byte more than may come is asked for, so that a body that goes on shows at once
            const auto wanted = (int) juce::jmin<juce::int64> ((juce::int64) blockBytes - 1, expectedSize - received, (juce::int64) (writeBytes - gathered - 1)) + 1;
            const auto got = stream->read (block + gathered, wanted);

            if (got < 0)
            {
                outcome = TransferEnd::interrupted;
                break;
            }

            // nothing more came: the end of the body, or an error that the checks below see
            if (got == 0)
                break;

            lastActivity.store (juce::Time::getMillisecondCounter());

            if (got > expectedSize - received)
            {
                outcome = TransferEnd::oversize;
                break;
            }

            received += got;
            gathered += got;

            if (gathered >= writeBytes - 1 || juce::Time::getMillisecondCounter() - gatherStart >= gatherMs)
                hand();
        }

        if (outcome == TransferEnd::complete)
            hand();

        if (! writer.finish())
            return TransferEnd::unwritable;
    }

    if (outcome != TransferEnd::complete)
        return outcome;

    const auto written = received;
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
