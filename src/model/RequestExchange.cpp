#include "model/RequestExchange.h"

#include <condition_variable>
#include <mutex>

namespace dorva
{
/** What the exchange's thread and its owner share: the owner may go before the thread ends. */
struct RequestExchange::State
{
    /** The thread: one request after another until the owner goes. */
    void serve()
    {
        for (;;)
        {
            std::unique_ptr<juce::WebInputStream> stream;
            ReadBody readBody;
            {
                std::unique_lock<std::mutex> lock (mutex);
                wake.wait (lock, [this]
                           { return pending != nullptr || ending; });

                if (pending == nullptr)
                    return;

                stream = std::move (pending);
                readBody = std::move (pendingRead);
            }

            exchange (std::move (stream), readBody);
        }
    }

    void exchange (std::unique_ptr<juce::WebInputStream> stream, const ReadBody& readBody)
    {
        Answer result;

        if (! stopped.load())
        {
            if (stream->connect (nullptr))
            {
                result.connected = true;
                result.status = stream->getStatusCode();
                const auto body = readBody != nullptr ? readBody (*stream, stopped) : std::optional<juce::String> (juce::String());
                result.body = body.value_or (juce::String());
            }
        }

        // Closed here, on the thread that made the calls, once they returned: WinINet keeps a
        // connection for the next request only when the rest of its answer drains at once, so
        // one left before its end is closed, never reused. (Emptying WinINet's idle pool from
        // here instead corrupted it: Wine does that without the pool's lock, while another
        // thread's request hands its connection back.)
        stream.reset();

        {
            const std::lock_guard<std::mutex> lock (mutex);
            answer = std::move (result);
            completed = true;
        }

        settled.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake, settled;
    std::unique_ptr<juce::WebInputStream> pending;
    ReadBody pendingRead;
    Answer answer;
    bool completed = false;
    bool ending = false;
    std::atomic<bool> stopped { false };
};

RequestExchange::RequestExchange()
    : state (std::make_shared<State>())
{
    if (! juce::Thread::launch ([s = state]
                                { s->serve(); }))
        state = nullptr;
}

RequestExchange::~RequestExchange()
{
    if (state == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->ending = true;
    }

    state->wake.notify_all();
}

std::optional<RequestExchange::Answer> RequestExchange::run (std::unique_ptr<juce::WebInputStream> stream, ReadBody readBody)
{
    if (state == nullptr)
    {
        // no thread could be made: the request runs here, and a stop cannot shorten it
        auto inline_ = std::make_shared<State>();
        inline_->exchange (std::move (stream), readBody);
        return inline_->answer;
    }

    std::unique_lock<std::mutex> lock (state->mutex);

    if (state->stopped.load())
        return std::nullopt;

    state->completed = false;
    state->pending = std::move (stream);
    state->pendingRead = std::move (readBody);
    state->wake.notify_all();

    state->settled.wait (lock, [this]
                         { return state->completed || state->stopped.load(); });

    if (state->completed && ! state->stopped.load())
        return std::move (state->answer);

    state->settled.wait_for (lock, std::chrono::milliseconds (stopWaitMs), [this]
                             { return state->completed; });
    return std::nullopt;
}

void RequestExchange::stop()
{
    if (state == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (state->mutex);
        state->stopped.store (true);
    }

    state->settled.notify_all();
}

bool RequestExchange::isStopped() const
{
    return state == nullptr || state->stopped.load();
}
} // namespace dorva
