#pragma once

#include "MessageWait.h"
#include "ServerOutbox.h"
#include "model/Dorva.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

// What the benchmarks over the real model share: waiting on the message thread, and signing in
// to the reference server as the sign-in view does, with the code read from its outbox.
namespace dorva::bench
{
// a millisecond at a time: the benchmarks time what they wait for
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return test::runUntil (condition, timeoutMs, 1);
}

/** A code e-mailed, the sign-in, then the first refresh: empty when signed in with the catalogue
    loaded, else what went wrong. */
inline juce::String signIn (Dorva& model, const juce::File& outbox, const juce::String& email, int timeoutMs)
{
    std::optional<ApiResult> answer;
    const auto store = [&answer] (const ApiResult& r)
    { answer = r; };
    const auto failure = [&answer] (const char* what)
    { return juce::String (what) + ": " + (answer.has_value() ? answer->error + " " + answer->message : juce::String ("no answer")); };

    model.requestCode (email, store);

    if (! runUntil ([&answer]
                    { return answer.has_value(); },
                    20000)
        || ! answer->isSuccess())
        return failure ("no code");

    answer.reset();
    model.signIn (email, test::newestCodeFor (outbox, email), store);

    if (! runUntil ([&]
                    { return answer.has_value() && model.getBusy() == 0 && model.isCatalogueLoaded(); },
                    timeoutMs)
        || ! answer->isSuccess())
        return failure ("no sign-in");

    return {};
}
} // namespace dorva::bench
