#pragma once

#include "Json.h"

#include <string>
#include <utility>
#include <vector>

namespace httplib
{
struct Request;
struct Response;
} // namespace httplib

namespace orlvane::vendor
{
/** A JSON answer that no cache keeps. */
void answerJson (httplib::Response& response, int status, const Json& body);

/** {"error": word, "message": message} and, when given, "reason". */
void answerError (httplib::Response& response, int status, const std::string& word, const std::string& message, const std::string& reason = {});

/** An HTML page in the server's look, title escaped, body as given. */
void page (httplib::Response& response, int status, const std::string& title, const std::string& bodyHtml);

/** "pl" or "en". */
std::string languageOf (const std::string& requested);

std::string htmlEscaped (const std::string& text);

/** An integer member, or digits in a text one, clamped to low..high; fallback when missing. */
int integerParameter (const Json& parameters, const char* name, int fallback, int low, int high);

/** The parameters of the address's query only (a form body is not a query), in order. */
std::vector<std::pair<std::string, std::string>> queryOf (const httplib::Request& request);

/** The last value of a query parameter, empty when missing. */
std::string queryValue (const httplib::Request& request, const std::string& name);
} // namespace orlvane::vendor
