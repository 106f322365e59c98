#pragma once

#include "base/PostBack.h"
#include "model/JobQueue.h"
#include "model/TaskTable.h"

#include <functional>

namespace dorva
{
/** The program updates itself: its own release is fetched and verified like a product's, then
    the elevated runner starts its installer at once (not as a queued job), and the program
    quits so that it can be replaced. Message thread only. */
class SelfUpdate
{
public:
    /** `quit` ends the program once its new installer has started. */
    SelfUpdate (TaskTable& tasks, JobQueue::Runner runner, AliveFlag alive, std::function<void()> quit);

    /** Starts fetching the program's own release of that code, replacing whatever its task did. */
    void begin (const juce::String& code);

    /** Runs the verified installer of the program's task. */
    void start (const juce::String& code);

private:
    /** The runner's answer for the update of that generation. */
    void started (const juce::String& code, bool started, const juce::String& error, int generation);

    TaskTable& tasks;
    JobQueue::Runner runner;
    AliveFlag alive;
    std::function<void()> quit;

    /** Counts the updates begun, so that the runner's answer for one the user has begun again
        meanwhile never fails the new one. */
    int generation = 0;

    JUCE_DECLARE_NON_COPYABLE (SelfUpdate)
};
} // namespace dorva
