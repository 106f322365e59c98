#include "model/RequestExchange.h"

#include "platform/IdleConnections.h"

#include <condition_variable>
#include <mutex>
#include <shared_mutex>

namespace dorva
{
namespace
{
    /** WinINet keeps connections for the whole process: a request takes one while it connects,
        and a request that ends early gives its own back and lets go of the idle ones while no
        other is connecting, so that none takes the one it left. */
    std::shared_timed_mutex& connectionGate()
    {
        static std::shared_timed_mutex gate;
        return gate;
    }

    /** A request held by a server that does not answer holds the gate as long: past this the
        connection goes without waiting for it. */
    constexpr int gateWaitMs = 1000;
} // namespace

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
        auto whole = true, attempted = false;

        if (! stopped.load())
        {
            attempted = true;
            bool connected;
            {
                const std::shared_lock<std::shared_timed_mutex> gate (connectionGate());
                connected = stream->connect (nullptr);
            }

            whole = false;

            if (connected)
            {
                result.connected = true;
                result.status = stream->getStatusCode();
                const auto body = readBody != nullptr ? readBody (*stream, stopped) : std::optional<juce::String> (juce::String());
                whole = body.has_value();
                result.body = body.value_or (juce::String());
            }
        }

        // left before its end, or answered after the owner stopped waiting: its connection
        // carries nothing more
        const auto abandoned = attempted && stopped.load();

        if (! whole || abandoned)
        {
            const std::unique_lock<std::shared_timed_mutex> gate (connectionGate(), std::chrono::milliseconds (gateWaitMs));
            stream.reset();
            platform::closeIdleConnections();
        }
        else
        {
            stream.reset();
        }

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
