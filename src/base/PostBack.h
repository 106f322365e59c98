#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <utility>

namespace dorva
{
/** Shared between an owner on the message thread and the work it hands to other threads;
    cleared when the owner goes. */
using AliveFlag = std::shared_ptr<std::atomic<bool>>;

inline AliveFlag makeAliveFlag() { return std::make_shared<std::atomic<bool>> (true); }

/** Runs callback on the message thread, unless the owner behind alive has gone by then. The one
    way work on another thread hands its answer back. */
template <typename Callback>
void postIfAlive (AliveFlag alive, Callback&& callback)
{
    juce::MessageManager::callAsync ([alive = std::move (alive), callback = std::forward<Callback> (callback)]() mutable
                                     {
                                         if (alive->load())
                                             callback(); });
}
} // namespace dorva
