#include "model/Api.h"

#include "BuildConfig.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ValidationRules.h"
#include "model/MachineIdentity.h"
#include "model/RequestExchange.h"

#include <optional>

namespace dorva
{
namespace
{
    constexpr int connectionTimeoutMs = 20000;
    constexpr int shutdownWaitMs = 10000;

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

Api::Api (juce::String baseAddress)
    : base (baseAddress.trimCharactersAtEnd ("/"))
{
}

Api::~Api()
{
    shutdown();
}

Api::Requests::Requests (Api& client, juce::String token)
    : api (client)
    , bearer (std::move (token))
{
}

ApiResult Api::Requests::get (const juce::String& path, const Parameters& parameters) const
{
    auto url = api.addressOf (path);

    for (const auto& [name, value] : parameters)
        url = url.withParameter (name, value);

    return api.request (url, false, bearer);
}

ApiResult Api::Requests::post (const juce::String& path, const juce::var& body) const
{
    const auto text = juce::JSON::toString (body, true, 15);
    return api.request (api.addressOf (path).withPOSTData (text), true, bearer);
}

void Api::run (Work work, Done done)
{
    // taken here, on the message thread, not when a worker gets to the job
    pool.addJob ([this, flag = alive, queuedToken = token(), work = std::move (work), done = std::move (done)]
                 {
                     if (! flag->load())
                         return;

                     auto result = work (Requests (*this, queuedToken));

                     postIfAlive (flag, [result = std::move (result), done]
                                  {
                                      if (done != nullptr)
                                          done (result);
                                  }); });
}

ApiResult Api::get (const juce::String& path, const Parameters& parameters)
{
    return Requests (*this, token()).get (path, parameters);
}

ApiResult Api::post (const juce::String& path, const juce::var& body)
{
    return Requests (*this, token()).post (path, body);
}

juce::URL Api::addressOf (const juce::String& path) const
{
    return juce::URL (base + "/" + path);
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

ApiResult Api::request (const juce::URL& url, bool isPost, const juce::String& bearer)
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

    auto stream = std::make_unique<juce::WebInputStream> (url, isPost);
    stream->withExtraHeaders (headers)
        .withConnectionTimeout (connectionTimeoutMs)
        .withNumRedirectsToFollow (0);

    auto exchange = takeExchange();

    if (exchange == nullptr)
        return classifyAnswer (false, 0, {});

    // too long an answer is classified as one without a body
    const auto answer = exchange->run (std::move (stream), readBody);
    giveBack (std::move (exchange));

    if (stopping.load() || ! answer.has_value())
        return classifyAnswer (false, 0, {});

    return classifyAnswer (answer->connected, answer->status, answer->body);
}

std::unique_ptr<RequestExchange> Api::takeExchange()
{
    const std::lock_guard<std::mutex> lock (openRequestsLock);

    // a shutdown that began before this request was listed did not stop it
    if (stopping.load())
        return nullptr;

    std::unique_ptr<RequestExchange> exchange;

    if (idleExchanges.empty())
    {
        exchange = std::make_unique<RequestExchange>();
    }
    else
    {
        exchange = std::move (idleExchanges.back());
        idleExchanges.pop_back();
    }

    openRequests.push_back (exchange.get());
    return exchange;
}

void Api::giveBack (std::unique_ptr<RequestExchange> exchange)
{
    const std::lock_guard<std::mutex> lock (openRequestsLock);
    openRequests.erase (std::remove (openRequests.begin(), openRequests.end(), exchange.get()), openRequests.end());

    // a stopped one may still be held by its request, and runs nothing more
    if (! stopping.load() && ! exchange->isStopped())
        idleExchanges.push_back (std::move (exchange));
}

void Api::shutdown()
{
    alive->store (false);
    std::vector<std::unique_ptr<RequestExchange>> idle;

    {
        const std::lock_guard<std::mutex> lock (openRequestsLock);
        stopping.store (true);

        for (auto* exchange : openRequests)
            exchange->stop();

        idle.swap (idleExchanges);
    }

    idle.clear();
    pool.removeAllJobs (true, shutdownWaitMs);
}
} // namespace dorva
