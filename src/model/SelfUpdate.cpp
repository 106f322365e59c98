#include "model/SelfUpdate.h"

#include "install/JobLauncher.h"
#include "l10n/Translations.h"

namespace dorva
{
SelfUpdate::SelfUpdate (TaskTable& taskTable, JobQueue::Runner jobRunner, AliveFlag aliveFlag, std::function<void()> quitProgram)
    : tasks (taskTable)
    , runner (std::move (jobRunner))
    , alive (std::move (aliveFlag))
    , quit (std::move (quitProgram))
{
}

void SelfUpdate::begin (const juce::String& code)
{
    ++generation;
    tasks.startDownload (code, true);
}

void SelfUpdate::start (const juce::String& code)
{
    const auto* task = tasks.find (code);

    if (task == nullptr)
        return;

    juce::Logger::writeToLog ("Starting the Dorva update " + task->version);

    std::vector<JobItem> items { selfUpdateItemFor (*task) };
    tasks.setState (code, TaskState::installing);

    auto job = [flag = alive, &update = *this, run = runner, items = std::move (items), code, g = generation]
    {
        const auto result = run (items, nullptr);
        const auto ok = result.started && ! result.codes.empty() && result.codes.front() == 0;

        postIfAlive (flag, [&update, code, ok, error = result.error, g]
                     { update.started (code, ok, error, g); });
    };

    if (! juce::Thread::launch (std::move (job)))
        tasks.fail (code, tr ("The update could not start."));
}

void SelfUpdate::started (const juce::String& code, bool ok, const juce::String& error, int startedGeneration)
{
    if (ok)
    {
        // the task stays installing until the program has gone
        if (quit != nullptr)
            quit();

        return;
    }

    // the user has begun the update again meanwhile: the task is the new one's
    if (startedGeneration != generation)
        return;

    tasks.fail (code, error == "declined" ? tr ("Installation needs the administrator's permission. Try again and confirm it.") : tr ("The update could not start."));
}
} // namespace dorva
