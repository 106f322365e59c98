#include "TestAnswers.h"

#include "HttpAnswers.h"

#include <httplib.h>
#include <openssl/ssl.h>

#ifdef _WIN32
    #include <winsock2.h>
    #ifndef SHUT_RDWR
        #define SHUT_RDWR SD_BOTH
    #endif
#else
    #include <sys/socket.h>
#endif

#include <algorithm>
#include <vector>

namespace orlvane::vendor
{
namespace
{
    bool emptyNoContent (const TestAnswerContext&, const Json&, const httplib::Request&, httplib::Response& response)
    {
        response.status = 204;
        return true;
    }

    bool redirectFound (const TestAnswerContext& context, const Json& parameters, const httplib::Request&, httplib::Response& response)
    {
        // "location": where to, an absolute address or a path on this server (default: its home page)
        const auto location = textOr (parameters, "location");
        response.set_header ("Location", location.empty() ? context.origin + "/" : location.front() == '/' ? context.origin + location
                                                                                                           : location);
        answerJson (response, 302, { { "error", "moved" }, { "message", "This address has moved." } });
        return true;
    }

    bool cutShort (const TestAnswerContext& context, const Json& parameters, const httplib::Request& request, httplib::Response& response)
    {
        // announces "length" bytes, sends "bytes" of them (all by default), waits "ms" and closes
        const auto length = (std::size_t) integerParameter (parameters, "length", 1 << 20, 0, 1 << 30);
        const auto sent = std::min (length, (std::size_t) integerParameter (parameters, "bytes", (int) length, 0, 1 << 30));
        const auto wait = integerParameter (parameters, "ms", 0, 0, 600000);
        const int fd = request.ssl != nullptr ? SSL_get_fd (request.ssl) : -1;

        response.set_content_provider (length, "application/octet-stream", [pause = context.pause, sent, wait, fd] (std::size_t offset, std::size_t wanted, httplib::DataSink& sink)
                                       {
            if (offset < sent)
            {
                const std::vector<char> bytes (std::min ({ wanted, sent - offset, (std::size_t) 1 << 16 }), 'x');
                return sink.write (bytes.data(), bytes.size());
            }

            pause (wait);

            if (fd >= 0)
                ::shutdown (fd, SHUT_RDWR);

            return false; });
        return true;
    }

    bool oversize (const TestAnswerContext& context, const Json& parameters, const httplib::Request&, httplib::Response& response)
    {
        // a body without a length that goes on: 64 KiB every "ms" milliseconds until "bytes" are
        // sent (1 GiB by default), the client goes away or the server stops
        const auto total = (std::size_t) integerParameter (parameters, "bytes", 1 << 30, 0, 1 << 30);
        const auto every = integerParameter (parameters, "ms", 10, 0, 10000);

        response.set_chunked_content_provider ("application/octet-stream", [pause = context.pause, isStopping = context.isStopping, total, every] (std::size_t offset, httplib::DataSink& sink)
                                               {
            if (offset >= total || isStopping())
            {
                sink.done();
                return true;
            }

            const std::vector<char> bytes (std::min (total - offset, (std::size_t) 1 << 16), 'x');

            if (offset > 0)
                pause (every);

            return sink.write (bytes.data(), bytes.size()); });
        return true;
    }

    bool serverError (const TestAnswerContext&, const Json&, const httplib::Request&, httplib::Response& response)
    {
        answerJson (response, 500, { { "message", "The server could not answer." } });
        return true;
    }

    bool arrayBody (const TestAnswerContext&, const Json&, const httplib::Request&, httplib::Response& response)
    {
        answerJson (response, 200, Json::array ({ "not", "an", "object" }));
        return true;
    }

    bool htmlBadGateway (const TestAnswerContext&, const Json&, const httplib::Request&, httplib::Response& response)
    {
        page (response, 502, "Bad gateway", "<p>The proxy could not reach the server.</p>");
        return true;
    }

    bool slow (const TestAnswerContext& context, const Json& parameters, const httplib::Request&, httplib::Response&)
    {
        context.pause (integerParameter (parameters, "ms", 5000, 0, 600000));
        return false;
    }

    bool nested (const TestAnswerContext&, const Json& parameters, const httplib::Request&, httplib::Response& response)
    {
        // a catalogue whose products nest "depth" arrays deep, as a hostile server could send
        const auto depth = (std::size_t) integerParameter (parameters, "depth", 100000, 1, 10000000);
        response.status = 200;
        response.set_content ("{\"products\":" + std::string (depth, '[') + std::string (depth, ']') + "}", "application/json; charset=utf-8");
        return true;
    }

    bool repeatedProducts (const TestAnswerContext& context, const Json& parameters, const httplib::Request& request, httplib::Response& response)
    {
        // the catalogue as an ordinary account sees it, its products repeated under codes of
        // their own ("<code>-2", ...) until there are "products" of them: a vendor with a large
        // catalogue, as the program reads one
        const auto count = (std::size_t) integerParameter (parameters, "products", 2000, 1, 100000);
        auto body = context.catalogAnswer (languageOf (queryValue (request, "lang")));
        const auto originals = body["products"];
        auto& products = body["products"];

        for (std::size_t copy = 2; ! originals.empty() && products.size() < count; ++copy)
        {
            for (const auto& original : originals)
            {
                if (products.size() >= count)
                    break;

                auto product = original;
                product["code"] = original.value ("code", std::string()) + "-" + std::to_string (copy);
                product["slug"] = original.value ("slug", std::string()) + "-" + std::to_string (copy);
                products.push_back (std::move (product));
            }
        }

        while (products.size() > count)
            products.erase (products.size() - 1);

        answerJson (response, 200, body);
        return true;
    }

    bool large (const TestAnswerContext& context, const Json& parameters, const httplib::Request&, httplib::Response& response)
    {
        // A JSON object of exactly "bytes" bytes; with "chunked" it comes without a length, so
        // that only the client can stop it. With "stall_after" it stops that far in for "ms"
        // before going on: a client that has stopped reading is gone by then, one that reads on
        // takes the rest ("streamed_bytes" of the state tells how much went out).
        const auto size = (std::size_t) integerParameter (parameters, "bytes", 2 << 20, 16, 1 << 30);
        const auto stallAfter = (std::size_t) integerParameter (parameters, "stall_after", 0, 0, 1 << 30);
        const auto stallMs = integerParameter (parameters, "ms", 5000, 0, 600000);
        const auto* chunkedFlag = member (parameters, "chunked");
        const bool chunked = chunkedFlag != nullptr && (*chunkedFlag == true || *chunkedFlag == "1");
        auto* const streamed = context.streamedBytes;
        *streamed = 0;

        auto piece = [pause = context.pause, streamed, size, stallAfter, stallMs] (std::size_t offset, std::size_t length, httplib::DataSink& sink)
        {
            if (stallAfter > 0 && offset == stallAfter)
                pause (stallMs);

            static const std::string head = "{\"padding\":\"", tail = "\"}";
            auto n = std::min<std::size_t> (length, 1 << 16);

            if (offset < stallAfter)
                n = std::min (n, stallAfter - offset);

            std::string bytes (n, 'x');

            for (std::size_t i = 0; i < n; ++i)
                if (offset + i < head.size())
                    bytes[i] = head[offset + i];
                else if (offset + i >= size - tail.size())
                    bytes[i] = tail[offset + i - (size - tail.size())];

            if (! sink.write (bytes.data(), n))
                return false;

            *streamed += n;
            return true;
        };

        response.status = 200;

        if (chunked)
            response.set_chunked_content_provider ("application/json", [piece, size] (std::size_t offset, httplib::DataSink& sink)
                                                   {
                if (offset >= size)
                {
                    sink.done();
                    return true;
                }

                return piece (offset, size - offset, sink); });
        else
            response.set_content_provider (size, "application/json", piece);

        return true;
    }

    bool dropConnection (const TestAnswerContext&, const Json&, const httplib::Request& request, httplib::Response& response)
    {
        // close the TCP connection under the TLS session: the client gets no answer at all
        if (request.ssl != nullptr)
        {
            const int fd = SSL_get_fd (request.ssl);

            if (fd >= 0)
                ::shutdown (fd, SHUT_RDWR);
        }

        response.status = 500;
        return true;
    }

    bool echo (const TestAnswerContext&, const Json&, const httplib::Request& request, httplib::Response& response)
    {
        Json headers = Json::object();

        for (const auto& [name, value] : request.headers)
        {
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;

            if (headers.contains (name))
                headers[name] = headers[name].get<std::string>() + ", " + value;
            else
                headers[name] = value;
        }

        Json query = Json::object();

        for (const auto& [name, value] : queryOf (request))
            query[name] = value;

        answerJson (response, 200, { { "method", request.method }, { "path", request.path }, { "query", query }, { "headers", headers }, { "body", request.body } });
        return true;
    }

    bool statusAnswer (const TestAnswerContext&, const Json& parameters, const httplib::Request&, httplib::Response& response)
    {
        const int status = integerParameter (parameters, "status", 500, 100, 599);

        if (const auto* body = member (parameters, "body"))
        {
            answerJson (response, status, *body);
        }
        else
        {
            Json built = Json::object();

            for (const auto* name : { "error", "message", "reason" })
                if (const auto text = textMember (parameters, name))
                    built[name] = *text;

            answerJson (response, status, built);
        }

        return true;
    }

    using Handler = bool (*) (const TestAnswerContext&, const Json&, const httplib::Request&, httplib::Response&);

    struct NamedAnswer
    {
        const char* name;
        Handler handler;
    };

    const NamedAnswer answers[] = {
        { "empty-204", emptyNoContent },
        { "redirect-302", redirectFound },
        { "cut", cutShort },
        { "oversize", oversize },
        { "error-500", serverError },
        { "array", arrayBody },
        { "html-502", htmlBadGateway },
        { "slow", slow },
        { "nested", nested },
        { "repeated", repeatedProducts },
        { "large", large },
        { "drop", dropConnection },
        { "echo", echo },
        { "status", statusAnswer },
    };
} // namespace

bool applyTestAnswer (const TestAnswerContext& context, const std::string& answer, const Json& parameters, const httplib::Request& request, httplib::Response& response)
{
    for (const auto& a : answers)
        if (answer == a.name)
            return a.handler (context, parameters, request, response);

    answerError (response, 400, "invalid_request", "There is no test answer \"" + answer + "\".");
    return true;
}
} // namespace orlvane::vendor
