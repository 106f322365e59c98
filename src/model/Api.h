#pragma once

#include "base/ApiResult.h"
#include "base/PostBack.h"
#include "model/ApiWorkers.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace dorva
{
/** Turns what came back from the server into a result. Pure; `connected` is false when no
    answer arrived at all. */
ApiResult classifyAnswer (bool connected, int status, const juce::String& body);

/** The server's base address: the web origin followed by "/api/dorva/v1". */
juce::String defaultApiBaseAddress();

/** The program's only client of the vendor's server: JSON over HTTPS with a bearer token (sent
    with this computer's machine identifier, to which the server binds the session), run on three
    worker threads, every result delivered on the message thread. */
class Api
{
public:
    using Parameters = std::vector<std::pair<juce::String, juce::String>>;

    /** The longest answer body read: a catalogue takes some 700 bytes a product, so this
        holds some 12,000 of them, while a hostile server still cannot make the client hold
        more than a few times this much. A longer one is left unread and is a "bad_answer". */
    static constexpr size_t maxAnswerBytes = 8 * 1048576;

    /** The requests of one piece of queued work: all of them carry the token that the work
        was queued with, whatever the client's token has become since, so that work of one
        session never speaks for the next. Blocking; for the worker threads. */
    class Requests
    {
    public:
        ApiResult get (const juce::String& path, const Parameters& parameters = {}) const;
        ApiResult post (const juce::String& path, const juce::var& body) const;

    private:
        friend class Api;
        struct Shared;
        Requests (std::shared_ptr<Shared> client, juce::String token);

        /** The client's part that its requests need; a worker left to finish at a shutdown
            holds it after the client has gone. */
        std::shared_ptr<Shared> shared;
        const juce::String bearer;
    };

    using Work = std::function<ApiResult (const Requests&)>;
    using Done = std::function<void (const ApiResult&)>;

    explicit Api (juce::String baseAddress = defaultApiBaseAddress());
    ~Api();

    /** Runs work on a worker thread, its requests carrying the client's token of now, and hands
        its result to done on the message thread, unless the client was shut down in between.
        Work left running by a shutdown finishes on its own after the client has gone, so it
        uses only its captures and its requests. Call on the message thread. */
    void run (Work work, Done done);

    /** Blocking requests with the client's token of the moment. */
    ApiResult get (const juce::String& path, const Parameters& parameters = {});
    ApiResult post (const juce::String& path, const juce::var& body);

    void setToken (const juce::String& newToken);
    juce::String token() const;

    /** Drops what waits and undelivered results and waits for what runs at most
        ApiWorkers::stopWaitMs; requests of work that runs on end as soon as the server lets go,
        and later ones fail. */
    void shutdown();

    const juce::String& baseAddress() const;

private:
    std::shared_ptr<Requests::Shared> shared;

    mutable std::mutex tokenLock;
    juce::String bearerToken;

    AliveFlag alive = makeAliveFlag();

    /** Each request is made on the thread of its work, with no hand-over to another. */
    ApiWorkers workers { 3 };

    JUCE_DECLARE_NON_COPYABLE (Api)
};
} // namespace dorva
