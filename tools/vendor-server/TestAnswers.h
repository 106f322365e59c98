#pragma once

#include "Json.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace httplib
{
struct Request;
struct Response;
} // namespace httplib

namespace orlvane::vendor
{
/** What the test mode's answers use of the server. The answers that stream keep copies of the
    functions, so these must stay callable for as long as the server runs.
*/
struct TestAnswerContext
{
    std::string origin;
    std::function<void (int milliseconds)> pause; // waits, less when the server stops
    std::function<bool()> isStopping;
    std::function<Json (const std::string& language)> catalogAnswer; // as an ordinary account sees it
    std::atomic<std::uint64_t>* streamedBytes = nullptr; // of the last large answer
};

/** Applies the named test answer; false when the answer lets the request go on (after a delay).
    A name that is no answer is answered as an invalid request.
*/
bool applyTestAnswer (const TestAnswerContext& context, const std::string& answer, const Json& parameters, const httplib::Request& request, httplib::Response& response);
} // namespace orlvane::vendor
