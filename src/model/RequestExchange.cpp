#include "model/RequestExchange.h"

#include <atomic>

namespace dorva
{
/** What the exchange's thread and its owner share: the owner may go before the thread ends. */
struct RequestExchange::State
{
    State (std::unique_ptr<juce::WebInputStream> s, ReadBody r)
        : stream (std::move (s))
        , readBody (std::move (r))
    {
    }

    void exchange()
    {
        Answer result;

        if (! stopped.load() && stream->connect (nullptr))
        {
            result.connected = true;
            result.status = stream->getStatusCode();
            result.body = readBody != nullptr ? readBody (*stream) : juce::String();
        }

        answer = std::move (result);
        completed.store (true);
        settled.signal();
        ended.signal();
    }

    const std::unique_ptr<juce::WebInputStream> stream;
    const ReadBody readBody;

    /** Written by the thread before completed is set; read only after it is. */
    Answer answer;
    std::atomic<bool> completed { false };
    std::atomic<bool> stopped { false };
    /** The answer is there or the exchange was stopped. */
    juce::WaitableEvent settled { true };
    juce::WaitableEvent ended { true };
};

RequestExchange::RequestExchange (std::unique_ptr<juce::WebInputStream> stream, ReadBody readBody)
    : state (std::make_shared<State> (std::move (stream), std::move (readBody)))
{
}

RequestExchange::~RequestExchange() = default;

std::optional<RequestExchange::Answer> RequestExchange::run()
{
    if (! juce::Thread::launch ([s = state]
                                { s->exchange(); }))
        state->exchange();

    state->settled.wait (-1);

    if (state->completed.load())
        return state->answer;

    state->ended.wait (stopWaitMs);
    return std::nullopt;
}

void RequestExchange::stop()
{
    state->stopped.store (true);
    state->settled.signal();
    state->stream->cancel();
}
} // namespace dorva
