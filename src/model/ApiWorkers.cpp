#include "model/ApiWorkers.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace dorva
{
/** What the workers and their owner share: the owner may go before a worker ends. */
struct ApiWorkers::State
{
    /** A worker: one job after another until stopped. */
    void serve()
    {
        for (;;)
        {
            Job job;
            {
                std::unique_lock<std::mutex> lock (mutex);
                wake.wait (lock, [this]
                           { return ! queue.empty() || stopped; });

                if (stopped)
                    return;

                job = std::move (queue.front());
                queue.pop_front();
                ++running;
            }

            job();
            // its captures go here too, before the stop that waits for it hears of its end
            job = nullptr;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                --running;
            }

            settled.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, settled;
    std::deque<Job> queue;
    int running = 0;
    bool stopped = false;
};

ApiWorkers::ApiWorkers (int count)
    : state (std::make_shared<State>())
{
    for (int i = 0; i < count; ++i)
        if (juce::Thread::launch ([s = state]
                                  { s->serve(); }))
            ++threads;
}

ApiWorkers::~ApiWorkers()
{
    stop();
}

void ApiWorkers::add (Job job)
{
    if (threads == 0)
    {
        // no worker could be made: the job runs here, and a stop cannot shorten it
        job();
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (state->mutex);

        if (state->stopped)
            return;

        state->queue.push_back (std::move (job));
    }

    state->wake.notify_one();
}

void ApiWorkers::stop()
{
    std::deque<Job> dropped;
    {
        std::unique_lock<std::mutex> lock (state->mutex);

        if (state->stopped)
            return;

        state->stopped = true;
        dropped.swap (state->queue);
        state->wake.notify_all();
        state->settled.wait_for (lock, std::chrono::milliseconds (stopWaitMs), [this]
                                 { return state->running == 0; });
    }

    // their captures are let go of here, outside the lock
    dropped.clear();
}
} // namespace dorva
