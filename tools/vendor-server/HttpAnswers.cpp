#include "HttpAnswers.h"

#include "Validators.h"

#include <httplib.h>

#include <algorithm>
#include <memory>

namespace orlvane::vendor
{
namespace
{
    int hexValue (char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;

        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    }

    std::string formDecoded (const std::string& text)
    {
        std::string result;

        for (std::size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] == '+')
            {
                result += ' ';
            }
            else if (text[i] == '%' && i + 2 < text.size() && hexValue (text[i + 1]) >= 0 && hexValue (text[i + 2]) >= 0)
            {
                result += (char) (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
                i += 2;
            }
            else
            {
                result += text[i];
            }
        }

        return result;
    }

} // namespace

void answerJson (httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    response.set_header ("Cache-Control", "no-store");
    response.set_content (writeJson (body), "application/json; charset=utf-8");
}

void answerError (httplib::Response& response, int status, const std::string& word, const std::string& message, const std::string& reason)
{
    Json body { { "error", word }, { "message", message } };

    if (! reason.empty())
        body["reason"] = reason;

    answerJson (response, status, body);
}

std::string languageOf (const std::string& requested)
{
    return requested == "pl" ? "pl" : "en";
}

std::string htmlEscaped (const std::string& text)
{
    std::string result;

    for (const auto c : text)
    {
        switch (c)
        {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            case '\'':
                result += "&#39;";
                break;
            default:
                result += c;
                break;
        }
    }

    return result;
}

void page (httplib::Response& response, int status, const std::string& title, const std::string& bodyHtml)
{
    response.status = status;
    const auto html = std::make_shared<const std::string> ("<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + htmlEscaped (title)
                                                           + "</title><style>body{font-family:sans-serif;max-width:40em;margin:3em auto;padding:0 1em;color:#e8e8ea;background:#16171b}a{color:#f28c38}</style></head><body><h1>"
                                                           + htmlEscaped (title) + "</h1>" + bodyHtml + "</body></html>");

    // Through a provider of known length, which the HTTP library never compresses: a compressed
    // page that shows what a request sent beside a secret would let its length tell the secret.
    response.set_content_provider (html->size(), "text/html; charset=utf-8", [html] (std::size_t offset, std::size_t length, httplib::DataSink& sink)
                                   { return sink.write (html->data() + offset, std::min (length, html->size() - offset)); });
}

int integerParameter (const Json& parameters, const char* name, int fallback, int low, int high)
{
    const auto* m = member (parameters, name);
    long long value = fallback;

    if (m != nullptr && m->is_number_integer())
        value = m->get<long long>();
    else if (m != nullptr && m->is_string() && isDigits (m->get<std::string>(), 9))
        value = std::stoll (m->get<std::string>());

    return (int) std::clamp (value, (long long) low, (long long) high);
}

std::vector<std::pair<std::string, std::string>> queryOf (const httplib::Request& request)
{
    std::vector<std::pair<std::string, std::string>> result;
    const auto question = request.target.find ('?');

    if (question == std::string::npos)
        return result;

    const auto query = request.target.substr (question + 1);
    std::size_t start = 0;

    while (start <= query.size())
    {
        auto end = query.find ('&', start);

        if (end == std::string::npos)
            end = query.size();

        const auto item = query.substr (start, end - start);

        if (! item.empty())
        {
            const auto equals = item.find ('=');
            result.emplace_back (formDecoded (item.substr (0, equals)), equals == std::string::npos ? std::string() : formDecoded (item.substr (equals + 1)));
        }

        start = end + 1;
    }

    return result;
}

std::string queryValue (const httplib::Request& request, const std::string& name)
{
    std::string value;

    for (const auto& [key, v] : queryOf (request))
        if (key == name)
            value = v;

    return value;
}
} // namespace orlvane::vendor
