#include "model/JobQueue.h"

#include "install/JobLauncher.h"
#include "l10n/Translations.h"

namespace dorva
{
namespace
{
    TaskState runningStateOf (const Task& task)
    {
        return task.uninstall ? TaskState::uninstalling : TaskState::installing;
    }

    juce::String productName (const std::vector<Product>& products, const juce::String& code)
    {
        for (const auto& product : products)
            if (product.code == code)
                return product.name;

        return code;
    }
} // namespace

JobQueue::JobQueue (Host& hostToTell, TaskTable& taskTable, Runner jobRunner, AliveFlag aliveFlag, bool holdJobs)
    : host (hostToTell)
    , tasks (taskTable)
    , runner (std::move (jobRunner))
    , alive (std::move (aliveFlag))
    , hold (holdJobs)
{
}

JobQueue::~JobQueue()
{
    cancelPendingUpdate();
}

void JobQueue::reconsiderSoon()
{
    triggerAsyncUpdate();
}

void JobQueue::handleAsyncUpdate()
{
    reconsider();
}

void JobQueue::reconsider()
{
    if (running || hold)
        return;

    // one elevation for everything: the job waits until no download is left
    auto job = collectJobItems (tasks.getTasks(), host.jobProducts(), host.jobSettings(), isFileInUse);

    if (job.waitForDownloads)
        return;

    {
        // these failures must not start a job of their own while this one is being made
        const juce::ScopedValueSetter<bool> making (running, true);

        for (const auto& code : job.inUse)
            tasks.fail (code, trFormat ("{0} is open in another program (for example your DAW). Close it and try again.", { productName (host.jobProducts(), code) }));
    }

    if (job.items.empty())
        return;

    running = true;

    for (const auto& code : job.codes)
        if (const auto* task = tasks.find (code))
            tasks.setState (code, runningStateOf (*task));

    host.jobProgressed();

    auto work = [flag = alive, &queue = *this, run = runner, items = std::move (job.items), codes = job.codes]
    {
        const auto progress = [flag, &queue, codes] (int index)
        {
            postIfAlive (flag, [&queue, codes, index]
                         { queue.jobProgressed (codes, index); });
        };

        const auto result = run (items, progress);

        postIfAlive (flag, [&queue, codes, result]
                     { queue.jobFinished (codes, result); });
    };

    if (! juce::Thread::launch (std::move (work)))
        jobFinished (job.codes, { false, {}, "elevation_failed" });
}

void JobQueue::jobProgressed (const juce::StringArray& codes, int index)
{
    if (index < 0 || index >= codes.size())
        return;

    if (const auto* task = tasks.find (codes[index]))
    {
        tasks.setState (codes[index], runningStateOf (*task));
        host.jobProgressed();
    }
}

void JobQueue::jobFinished (const juce::StringArray& codes, const JobResult& result)
{
    // the failures below must not start a job before this one has been handled
    running = true;
    auto installedSome = false;

    if (! result.started)
    {
        const auto message = result.error == "declined" ? tr ("Installation needs the administrator's permission. Try again and confirm it.")
                                                        : trFormat ("The installation could not start ({0}).", { result.error });

        for (const auto& code : codes)
            tasks.fail (code, message);
    }
    else
    {
        for (int i = 0; i < codes.size(); ++i)
        {
            const auto& code = codes[i];
            const auto* task = tasks.find (code);

            if (task == nullptr)
                continue;

            const auto exitCode = (size_t) i < result.codes.size() ? result.codes[(size_t) i] : -1;

            if (exitCode < 0)
            {
                tasks.fail (code, tr ("The installer did not pass the safety check, so it was not run."));
            }
            else if (exitCode > 0)
            {
                tasks.fail (code, trFormat ("The installer stopped with an error (code {0}).", { juce::String (exitCode) }));
            }
            else if (task->uninstall)
            {
                uninstalledAt[code] = host.jobMilliseconds();
            }
            else
            {
                host.installSucceeded (*task);
                installedSome = true;
            }
        }
    }

    for (const auto& code : codes)
        if (const auto* task = tasks.find (code); task != nullptr && ! task->uninstall && task->state != TaskState::failed)
            tasks.forget (code);

    host.jobHandled (installedSome);

    // the next job, if any, starts once this one counts as ended
    running = false;
    reconsiderSoon();
}

void JobQueue::confirmUninstalls()
{
    for (auto entry = uninstalledAt.begin(); entry != uninstalledAt.end();)
    {
        const auto code = entry->first;
        const auto name = productName (host.jobProducts(), code);

        if (! host.isStillInstalled (code))
        {
            entry = uninstalledAt.erase (entry);
            tasks.forget (code);
            host.jobNotice (trFormat ("{0} was uninstalled.", { name }), false);
        }
        // no rescan runs during a job: only after it is the product known to be still listed
        else if (! running && host.jobMilliseconds() - entry->second > uninstallConfirmMs)
        {
            entry = uninstalledAt.erase (entry);
            tasks.forget (code);
            host.jobNotice (trFormat ("The uninstaller of {0} did not finish. Check Windows Settings > Apps.", { name }), true);
        }
        else
        {
            ++entry;
        }
    }
}
} // namespace dorva
