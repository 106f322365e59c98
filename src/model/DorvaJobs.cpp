// The model's install job queue: waiting tasks become one job for the elevated runner, its codes
// become notices, and successful uninstalls are confirmed once the product has gone.

#include "install/ElevatedJob.h"
#include "install/InstalledByDorva.h"
#include "install/InstalledProducts.h"
#include "l10n/Translations.h"
#include "model/Dorva.h"

namespace dorva
{
namespace
{
    TaskState runningStateOf (const Task& task)
    {
        return task.uninstall ? TaskState::uninstalling : TaskState::installing;
    }
} // namespace

void Dorva::uninstall (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* product = findProduct (code);

    if (product == nullptr || ! product->installed.has_value())
        return;

    if (const auto* existing = findTask (code); existing != nullptr && existing->state != TaskState::failed)
        return;

    const auto& uninstaller = product->installed->uninstaller;

    if (uninstaller.isEmpty() || ! juce::File::isAbsolutePath (uninstaller) || ! juce::File (uninstaller).existsAsFile())
    {
        notify (trFormat ("The uninstaller of {0} was not found. Remove it in Windows Settings > Apps.", { product->name }), true);
        return;
    }

    Task task;
    task.productCode = code;
    task.uninstall = true;
    task.state = TaskState::waiting;
    tasks[code] = task;
    sendChangeMessage();
    maybeRunJob();
}

void Dorva::maybeRunJob()
{
    if (jobRunning || options.holdJobs)
        return;

    // one elevation for everything: the job waits until no download is left
    auto job = collectJobItems (tasks, catalogue.products, settings, isFileInUse);

    if (job.waitForDownloads)
        return;

    auto& items = job.items;
    const auto& codes = job.codes;

    {
        // these failures must not start a job of their own while this one is being made
        const juce::ScopedValueSetter<bool> making (jobRunning, true);

        for (const auto& code : job.inUse)
            if (const auto* product = findProduct (code))
                failTask (code, trFormat ("{0} is open in another program (for example your DAW). Close it and try again.", { product->name }));
    }

    if (items.empty())
    {
        sendChangeMessage();
        return;
    }

    jobRunning = true;

    for (const auto& code : codes)
        if (auto t = tasks.find (code); t != tasks.end())
            t->second.state = runningStateOf (t->second);

    sendChangeMessage();

    auto work = [flag = alive, &model = *this, run = jobRunner(), items = std::move (items), codes]
    {
        const auto progress = [flag, &model, codes] (int index)
        {
            postIfAlive (flag, [&model, codes, index]
                         {
                                                 if (index < 0 || index >= codes.size())
                                                     return;

                                                 if (auto t = model.tasks.find (codes[index]); t != model.tasks.end())
                                                 {
                                                     t->second.state = runningStateOf (t->second);
                                                     model.sendChangeMessage();
                                                 } });
        };

        const auto result = run (items, progress);

        postIfAlive (flag, [&model, codes, result]
                     { model.jobFinished (codes, result.codes, result.started, result.error); });
    };

    if (! juce::Thread::launch (std::move (work)))
        jobFinished (codes, {}, false, "elevation_failed");
}

std::function<JobResult (const std::vector<JobItem>&, const JobProgress&)> Dorva::jobRunner() const
{
    if (options.runJob != nullptr)
        return options.runJob;

    return [] (const std::vector<JobItem>& items, const JobProgress& progress)
    { return runJob (items, progress); };
}

void Dorva::jobFinished (const juce::StringArray& codes, const std::vector<int>& results, bool started, const juce::String& error)
{
    // failures below call maybeRunJob, which must wait until this job has been handled
    jobRunning = true;
    auto installedSome = false;

    if (! started)
    {
        const auto message = error == "declined" ? tr ("Installation needs the administrator's permission. Try again and confirm it.")
                                                 : trFormat ("The installation could not start ({0}).", { error });

        for (const auto& code : codes)
            failTask (code, message);
    }
    else
    {
        for (int i = 0; i < codes.size(); ++i)
        {
            const auto& code = codes[i];
            const auto t = tasks.find (code);

            if (t == tasks.end())
                continue;

            const auto result = (size_t) i < results.size() ? results[(size_t) i] : -1;
            const auto& task = t->second;

            if (result < 0)
            {
                failTask (code, tr ("The installer did not pass the safety check, so it was not run."));
            }
            else if (result > 0)
            {
                failTask (code, trFormat ("The installer stopped with an error (code {0}).", { juce::String (result) }));
            }
            else if (task.uninstall)
            {
                uninstalledAt[code] = milliseconds();
            }
            else
            {
                installedByDorva[code] = task.sha256;

                if (! settings.keepInstallers && juce::File::isAbsolutePath (task.file))
                    juce::File (task.file).deleteFile();

                const auto* product = findProduct (code);
                notify (trFormat ("{0} {1} is installed.", { product != nullptr ? product->name : code, task.version }), false);
                installedSome = true;
            }
        }
    }

    for (const auto& code : codes)
        if (const auto t = tasks.find (code); t != tasks.end() && ! t->second.uninstall && t->second.state != TaskState::failed)
            tasks.erase (t);

    saveInstalledByDorva (installedByDorva);
    refreshInstalled();

    if (installedSome)
        refresh();

    // an uninstaller that has already finished is confirmed at the next tick, not 30 s later
    if (! uninstalledAt.empty() && getTimerInterval() != confirmingPeriodMs)
        startTimer (confirmingPeriodMs);

    sendChangeMessage();

    postIfAlive (alive, [&model = *this]
                 { model.maybeRunJob(); });

    jobRunning = false;
}

void Dorva::confirmUninstalls()
{
    for (auto entry = uninstalledAt.begin(); entry != uninstalledAt.end();)
    {
        const auto code = entry->first;
        const auto* product = findProduct (code);
        const auto name = product != nullptr ? product->name : code;

        if (installed.count (code) == 0)
        {
            entry = uninstalledAt.erase (entry);
            tasks.erase (code);
            notify (trFormat ("{0} was uninstalled.", { name }), false);
        }
        // no rescan runs during a job: only after it is the product known to be still listed
        else if (! jobRunning && milliseconds() - entry->second > uninstallConfirmMs)
        {
            entry = uninstalledAt.erase (entry);
            tasks.erase (code);
            notify (trFormat ("The uninstaller of {0} did not finish. Check Windows Settings > Apps.", { name }), true);
        }
        else
        {
            ++entry;
        }
    }
}
} // namespace dorva
