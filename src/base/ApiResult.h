#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** The outcome of one server call. A success has a 2xx status and no error word. */
struct ApiResult
{
    int status = 0;
    juce::var json;
    juce::String error; ///< "network", "insecure", "redirect", "bad_answer" or the server's word
    juce::String message; ///< the server's "message", or "HTTP " and the status
    juce::String reason; ///< the server's finer "reason", when it gives one

    bool isSuccess() const { return status >= 200 && status <= 299 && error.isEmpty(); }
};

/** The user's words for a failed result; empty for a success. */
juce::String failureMessage (const ApiResult& result);
} // namespace dorva
