#include "model/Api.h"

#include "BuildConfig.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ValidationRules.h"
#include "model/MachineIdentity.h"

#include <optional>

namespace dorva
{
namespace
{
    constexpr int connectionTimeoutMs = 20000;

    juce::String httpStatusText (int status)
    {
        return "HTTP " + juce::String (status);
    }

    /** The answer's body, or nothing when it is longer than maxAnswerBytes: reading stops there. */
    std::optional<juce::String> readBody (juce::WebInputStream& stream, const std::atomic<bool>& stopped)
    {
        if (stream.getTotalLength() > (juce::int64) Api::maxAnswerBytes)
            return std::nullopt;

        juce::MemoryOutputStream bytes;
        char buffer[16384];

        for (;;)
        {
            if (stopped.load())
                return std::nullopt;

            const auto n = stream.read (buffer, (int) sizeof (buffer));

            if (n <= 0)
                return bytes.toString();

            if (bytes.getDataSize() + (size_t) n > Api::maxAnswerBytes)
                return std::nullopt;

            bytes.write (buffer, (size_t) n);
        }
    }

} // namespace

ApiResult classifyAnswer (bool connected, int status, const juce::String& body)
{
    ApiResult result;
    result.error = "network";

    if (! connected || status == 0)
        return result;

    result.status = status;

    // never followed: a bearer token must not travel to another address
    if (status >= 300 && status <= 399)
    {
        result.error = "redirect";
        result.message = httpStatusText (status);
        return result;
    }

    result.json = parseJson (body);

    if (! isJsonObject (result.json))
    {
        result.error = "bad_answer";
        result.message = httpStatusText (status);
        return result;
    }

    if (status < 200 || status > 299)
    {
        const auto& word = result.json["error"];
        result.error = word.isString() && word.toString().isNotEmpty() ? word.toString() : juce::String ("bad_answer");
        result.message = jsonText (result.json, "message");
        result.reason = jsonText (result.json, "reason");
        return result;
    }

    result.error.clear();
    return result;
}

juce::String defaultApiBaseAddress()
{
    return juce::String (buildconfig::webOrigin) + "/api/dorva/v1";
}

/** What the requests of a client use: its address and whether it stopped. */
struct Api::Requests::Shared
{
    explicit Shared (juce::String address)
        : base (std::move (address))
    {
    }

    juce::URL addressOf (const juce::String& path) const { return juce::URL (base + "/" + path); }

    ApiResult request (const juce::URL& url, bool isPost, const juce::String& bearer) const;

    const juce::String base;
    std::atomic<bool> stopping { false };
};

ApiResult Api::Requests::Shared::request (const juce::URL& url, bool isPost, const juce::String& bearer) const
{
    if (stopping.load())
        return classifyAnswer (false, 0, {});

    // checked without the query, which holds nothing that decides where the request goes
    if (! isSafeUrl (url.toString (false)))
    {
        ApiResult refused;
        refused.error = "insecure";
        refused.message = "The Dorva talks to the server over HTTPS only.";
        return refused;
    }

    juce::String headers;
    headers << "Accept: application/json\r\n"
            << "X-Dorva-Version: " << programVersion << "\r\n";

    if (isPost)
        headers << "Content-Type: application/json\r\n";

    // a session works only on the computer it was granted to, so its token goes with the claim
    // of this one
    if (bearer.isNotEmpty())
        headers << "Authorization: Bearer " << bearer << "\r\n"
                << "X-Dorva-Machine: " << machineIdentifier() << "\r\n";

    bool connected = false;
    int status = 0;
    std::optional<juce::String> body;
    {
        juce::WebInputStream stream (url, isPost);
        stream.withExtraHeaders (headers)
            .withConnectionTimeout (connectionTimeoutMs)
            .withNumRedirectsToFollow (0);

        if (stream.connect (nullptr))
        {
            connected = true;
            status = stream.getStatusCode();
            body = readBody (stream, stopping);
        }

        // Closed here, on the thread that made the calls, once they returned: WinINet keeps a
        // connection for the next request only when the rest of its answer drains at once, so
        // one left before its end is closed, never reused. (Emptying WinINet's idle pool
        // instead corrupted it: Wine does that without the pool's lock, while another
        // thread's request hands its connection back.)
    }

    if (stopping.load())
        return classifyAnswer (false, 0, {});

    // too long an answer is classified as one without a body
    return classifyAnswer (connected, status, body.value_or (juce::String()));
}

Api::Api (juce::String baseAddress)
    : shared (std::make_shared<Requests::Shared> (baseAddress.trimCharactersAtEnd ("/")))
{
}

Api::~Api()
{
    shutdown();
}

Api::Requests::Requests (std::shared_ptr<Shared> client, juce::String token)
    : shared (std::move (client))
    , bearer (std::move (token))
{
}

ApiResult Api::Requests::get (const juce::String& path, const Parameters& parameters) const
{
    auto url = shared->addressOf (path);

    for (const auto& [name, value] : parameters)
        url = url.withParameter (name, value);

    return shared->request (url, false, bearer);
}

ApiResult Api::Requests::post (const juce::String& path, const juce::var& body) const
{
    const auto text = juce::JSON::toString (body, true, 15);
    return shared->request (shared->addressOf (path).withPOSTData (text), true, bearer);
}

void Api::run (Work work, Done done)
{
    // the token is taken here, on the message thread, not when a worker gets to the job; the
    // job holds all it uses, as a shutdown may leave it to finish after the client has gone
    workers.add ([flag = alive, client = shared, queuedToken = token(), work = std::move (work), done = std::move (done)]
                 {
                     if (! flag->load())
                         return;

                     auto result = work (Requests (client, queuedToken));

                     if (flag->load())
                         postIfAlive (flag, [result = std::move (result), done]
                                      {
                                          if (done != nullptr)
                                              done (result);
                                      }); });
}

ApiResult Api::get (const juce::String& path, const Parameters& parameters)
{
    return Requests (shared, token()).get (path, parameters);
}

ApiResult Api::post (const juce::String& path, const juce::var& body)
{
    return Requests (shared, token()).post (path, body);
}

const juce::String& Api::baseAddress() const
{
    return shared->base;
}

void Api::setToken (const juce::String& newToken)
{
    const std::lock_guard<std::mutex> lock (tokenLock);
    bearerToken = newToken;
}

juce::String Api::token() const
{
    const std::lock_guard<std::mutex> lock (tokenLock);
    return bearerToken;
}

void Api::shutdown()
{
    alive->store (false);
    shared->stopping.store (true);
    workers.stop();
}
} // namespace dorva
