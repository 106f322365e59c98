#include "base/ApiResult.h"

#include "l10n/Translations.h"

namespace dorva
{
juce::String failureMessage (const ApiResult& result)
{
    if (result.isSuccess())
        return {};

    const auto& e = result.error;

    if (e == "network")
        return tr ("Cannot reach Orlvane Audio. Check the internet connection and try again.");
    if (e == "insecure")
        return tr ("The connection is not secure, so nothing was sent.");
    if (e == "invalid_credentials")
        return tr ("The code is not right or has expired. Check it or ask for a new one.");
    if (e == "rate_limited")
        return tr ("Too many attempts. Please wait a few minutes and try again.");
    if (e == "invalid_session" || e == "machine_mismatch")
        return tr ("Your session has ended. Please sign in again.");
    if (e == "invalid_request")
        return trFormat ("The server did not accept the request: {0}", { result.message });
    if (e == "bad_answer")
        return trFormat ("The server answered with an error ({0}). Please try again later.", { result.message });

    return result.message.isNotEmpty() ? result.message : tr ("Something went wrong. Please try again.");
}
} // namespace dorva
