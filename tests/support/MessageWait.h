#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace dorva::test
{
/** Pumps this thread's messages, stepMs at a time, until the condition holds or the time is up. */
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 20000, int stepMs = 5)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
    }

    return true;
}
} // namespace dorva::test
