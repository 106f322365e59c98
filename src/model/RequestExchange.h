#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

namespace dorva
{
/** One request's connection and answer, made on a thread of its own so that the one waiting for
    it can stop waiting. Cancelling a stream makes a blocked connect or read return, except under
    Wine, whose WinINet goes on waiting for the server: a worker held there held the program's
    shutdown for as long as the server took to answer. Once stopped, the exchange waits at most
    stopWaitMs for its thread; a thread still held in the network library after that ends on its
    own when the library lets go, keeping what it uses, and its answer is dropped.
*/
class RequestExchange
{
public:
    struct Answer
    {
        bool connected = false;
        int status = 0;
        juce::String body;
    };

    /** Reads the body of a connected stream (empty when it is not to be kept). */
    using ReadBody = std::function<juce::String (juce::WebInputStream&)>;

    RequestExchange (std::unique_ptr<juce::WebInputStream> stream, ReadBody readBody);
    ~RequestExchange();

    /** Connects and reads the answer, blocking until it is there or stop() was called (then
        nothing). Once per exchange. */
    std::optional<Answer> run();

    /** Cancels the connection and makes run() return; from any thread, also before run(). */
    void stop();

    /** How long a stopped exchange waits for its thread to end. */
    static constexpr int stopWaitMs = 500;

private:
    struct State;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (RequestExchange)
};
} // namespace dorva
