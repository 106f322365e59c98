#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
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

/** Runs work on a thread of its own and hands its answer to done on the message thread, unless
    the owner behind alive has gone by then. */
inline void inBackground (AliveFlag alive, std::function<bool()> work, std::function<void (bool)> done)
{
    juce::Thread::launch ([alive = std::move (alive), work = std::move (work), done = std::move (done)]
                          {
                              const auto ok = work();

                              postIfAlive (alive, [ok, done]
                                           {
                                               if (done != nullptr)
                                                   done (ok);
                                           }); });
}
} // namespace dorva
