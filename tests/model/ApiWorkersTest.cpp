#include "model/ApiWorkers.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace dorva
{
namespace
{
    /** Stands for a server call that blocks until let go. */
    struct Gate
    {
        juce::WaitableEvent entered, released;
        std::atomic<int> finished { 0 };
    };

    /** A job that blocks its worker at the gate until let go; it holds the gate itself. */
    ApiWorkers::Job blockedAt (std::shared_ptr<Gate> gate)
    {
        return [gate]
        {
            gate->entered.signal();
            gate->released.wait();
            ++gate->finished;
        };
    }
} // namespace

TEST (ApiWorkers, JobsRunOnTheWorkersAndNoneAfterAStop)
{
    auto gate = std::make_shared<Gate>();
    std::atomic<int> ran { 0 };
    std::atomic<bool> ranOnTheCaller { false };
    const auto caller = std::this_thread::get_id();
    {
        ApiWorkers workers (1);

        for (int i = 0; i < 3; ++i)
            workers.add ([&]
                         {
                             ranOnTheCaller = ranOnTheCaller || std::this_thread::get_id() == caller;
                             ++ran; });

        // the only worker blocked while the stop goes by
        workers.add (blockedAt (gate));
        ASSERT_TRUE (gate->entered.wait (5000));
        workers.stop();
        gate->released.signal();

        for (int i = 0; i < 500 && gate->finished.load() == 0; ++i)
            juce::Thread::sleep (10);

        juce::Thread::sleep (50);
        workers.add ([&]
                     { ++ran; });
    }

    EXPECT_EQ (ran.load(), 3);
    EXPECT_FALSE (ranOnTheCaller.load());
    EXPECT_EQ (gate->finished.load(), 1);
}

TEST (ApiWorkers, AStopDropsTheJobsThatWait)
{
    auto gate = std::make_shared<Gate>();
    auto ran = std::make_shared<std::atomic<int>> (0);
    {
        ApiWorkers workers (1);

        // the only worker blocked: what is queued behind it waits, and the stop drops it
        workers.add (blockedAt (gate));
        ASSERT_TRUE (gate->entered.wait (5000));
        workers.add ([ran]
                     { ++*ran; });

        // let go while the stop waits for it
        std::thread release ([gate]
                             {
                                 juce::Thread::sleep (100);
                                 gate->released.signal(); });
        workers.stop();
        release.join();
    }

    for (int i = 0; i < 500 && gate->finished.load() == 0; ++i)
        juce::Thread::sleep (10);

    juce::Thread::sleep (100);
    EXPECT_EQ (gate->finished.load(), 1);
    EXPECT_EQ (ran->load(), 0) << "a job that waited ran after the stop";
}

TEST (ApiWorkers, AStopLeavesABlockedJobToFinishOnItsOwn)
{
    // what the job holds must outlive its workers' owner; the sanitizers see it if not
    auto gate = std::make_shared<Gate>();
    {
        ApiWorkers workers (3);
        workers.add (blockedAt (gate));
        ASSERT_TRUE (gate->entered.wait (5000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        workers.stop();
        const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LT (waited, 4 * ApiWorkers::stopWaitMs) << "the stop waited for the blocked job";
    }

    EXPECT_EQ (gate->finished.load(), 0);
    gate->released.signal();

    for (int i = 0; i < 500 && gate->finished.load() == 0; ++i)
        juce::Thread::sleep (10);

    EXPECT_EQ (gate->finished.load(), 1);
    // the worker lets go of its job's captures, and then of the state it shares
    for (int i = 0; i < 500 && gate.use_count() > 1; ++i)
        juce::Thread::sleep (10);

    EXPECT_EQ (gate.use_count(), 1);
}
} // namespace dorva
