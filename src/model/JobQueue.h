#pragma once

#include "base/PostBack.h"
#include "base/Product.h"
#include "base/Settings.h"
#include "install/JobTypes.h"
#include "model/TaskTable.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <vector>

namespace dorva
{
/** The install job queue: once nothing is being prepared, downloaded or checked, every waiting
    task becomes one job for one elevated runner; the runner's codes become notices, and a
    successful uninstall is confirmed once its product has gone. Message thread only. */
class JobQueue : private juce::AsyncUpdater
{
public:
    /** Runs one job to its end, on the job's own thread. */
    using Runner = std::function<JobResult (const std::vector<JobItem>&, const JobProgress&)>;

    /** What the queue asks of the model that owns it. */
    struct Host
    {
        virtual ~Host() = default;
        virtual const std::vector<Product>& jobProducts() const = 0;
        virtual const Settings& jobSettings() const = 0;
        /** A notice the user sees. */
        virtual void jobNotice (const juce::String& text, bool isError) = 0;
        /** An install of the job succeeded with the task's verified installer. */
        virtual void installSucceeded (const Task& task) = 0;
        /** A job has been handled: the model rescans, refreshes the catalogue when something
            was installed, and broadcasts. */
        virtual void jobHandled (bool installedSome) = 0;
        /** A job started, or moved on to its next item. */
        virtual void jobProgressed() = 0;
        /** Whether the rescanned products still hold the code. */
        virtual bool isStillInstalled (const juce::String& code) const = 0;
        /** The model's millisecond clock. */
        virtual double jobMilliseconds() const = 0;
    };

    /** While `hold` is set, verified tasks stay waiting (tests look at them). */
    JobQueue (Host& host, TaskTable& tasks, Runner runner, AliveFlag alive, bool hold);
    ~JobQueue() override;

    /** Looks again, once the current message has been handled, whether a job can start; any
        number of calls before then make one look. */
    void reconsiderSoon();

    /** Hands waiting tasks to the runner now, unless a job runs or a task is still being
        fetched. */
    void reconsider();

    /** Ends the uninstall tasks whose product is gone, or whose uninstaller never finished. */
    void confirmUninstalls();

    bool isRunning() const noexcept { return running; }
    /** Whether a successful uninstaller's product is still to be seen gone. */
    bool isConfirming() const noexcept { return ! uninstalledAt.empty(); }

    /** How long a successful uninstaller's product may stay listed before it counts as
        unfinished. */
    static constexpr double uninstallConfirmMs = 180000.0;

private:
    void handleAsyncUpdate() override;
    void jobProgressed (const juce::StringArray& codes, int index);
    /** Turns the runner's codes into notices, forgets finished tasks and lets the model rescan. */
    void jobFinished (const juce::StringArray& codes, const JobResult& result);

    Host& host;
    TaskTable& tasks;
    Runner runner;
    AliveFlag alive;
    bool hold;
    bool running = false;
    /** When the runner reported each product's uninstaller as successful (jobMilliseconds()). */
    std::map<juce::String, double> uninstalledAt;

    JUCE_DECLARE_NON_COPYABLE (JobQueue)
};
} // namespace dorva
