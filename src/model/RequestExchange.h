#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace dorva
{
/** A thread of its own on which requests make their connection and read their answer, one at a
    time, so that the one waiting for a request can stop waiting. Cancelling a stream from
    another thread does not make a blocked WinINet call return under Wine, and closing a
    connection's handles while a call is still on them let WinINet keep that connection for the
    next request, which then went out garbled. So a stopped exchange only stops waiting: at most
    stopWaitMs for its thread, which, once the library lets go, closes the request itself: a
    connection whose answer was left before its end is then closed, not kept for another. A
    stopped exchange runs nothing more.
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

    /** Reads the body of a connected stream: nothing when reading stopped before its end (too
        long, or `stopped` became true). */
    using ReadBody = std::function<std::optional<juce::String> (juce::WebInputStream&, const std::atomic<bool>& stopped)>;

    RequestExchange();
    /** Lets the thread end (at once when idle, otherwise after what holds it). */
    ~RequestExchange();

    /** Connects and reads the answer on the exchange's thread, blocking until it is there or
        stop() was called (then nothing). A body read only in part is an empty one. */
    std::optional<Answer> run (std::unique_ptr<juce::WebInputStream> stream, ReadBody readBody);

    /** Makes run() return and every later run() fail; from any thread. */
    void stop();

    bool isStopped() const;

    /** How long a stopped exchange waits for its thread to end its request. */
    static constexpr int stopWaitMs = 500;

private:
    struct State;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (RequestExchange)
};
} // namespace dorva
