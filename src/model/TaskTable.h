#pragma once

#include "base/ApiResult.h"
#include "base/PostBack.h"
#include "base/Product.h"
#include "base/Task.h"
#include "install/TransferEnd.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace dorva
{
class Api;

/** What a change to the tasks was: only a transfer's progress, or anything else. */
enum class TaskChange
{
    progress,
    states
};

/** The model's tasks by product code, and the front half of every install behind them: the
    server's download answer, checked; the installer's transfer into a ".part" file; its hash,
    off the message thread, and the release signature again. Every change to the table goes
    through one place, which tells the host, so that nothing that changes a task can forget to
    let the job queue look again. Message thread only. */
class TaskTable
{
public:
    /** What the table asks of the model that owns it. */
    struct Host
    {
        virtual ~Host() = default;
        /** After every change to the tasks: the model broadcasts it, and the job queue looks
            again unless only a transfer's progress changed. */
        virtual void tasksChanged (TaskChange change) = 0;
        /** A task failed for this reason, which the user must see. */
        virtual void taskFailed (const juce::String& message) = 0;
        /** The catalogue's product of that code, or nullptr. */
        virtual const Product* productFor (const juce::String& code) const = 0;
        /** Any server answer, which tells whether the network is there. */
        virtual void serverAnswered (const ApiResult& result) = 0;
        /** The program's own new installer has been fetched and verified. */
        virtual void selfUpdateVerified (const juce::String& code) = 0;
    };

    TaskTable (Host& host, Api& api, AliveFlag alive);
    ~TaskTable();

    const std::map<juce::String, Task>& getTasks() const { return tasks; }
    const Task* find (const juce::String& code) const;

    /** A new task for the code, in state preparing, which asks for its download, fetches and
        verifies it. It replaces whatever the code had, and a transfer of the old one never
        finishes into it. */
    void startDownload (const juce::String& code, bool selfUpdate);

    /** Puts the task as it stands under its product code, replacing whatever the code had
        (a task restored as it was, or one a test starts from). */
    void put (const Task& task);

    /** A waiting uninstall task for the code. */
    void queueUninstall (const juce::String& code);

    /** Ends a task that is not installing or uninstalling: its transfer stops and its partial
        file goes; a failed one is dismissed. */
    void cancel (const juce::String& code);

    /** Fails the task with the message: its transfer stops, and the host is told. */
    void fail (const juce::String& code, const juce::String& message);

    /** Sets the state of a task that exists. */
    void setState (const juce::String& code, TaskState state);

    /** Forgets a task, whatever its state. */
    void forget (const juce::String& code);

    /** Stops every transfer and waits for their threads (the model is going). */
    void stopDownloads();

    /** At most one progress report per this many milliseconds. */
    static constexpr juce::uint32 progressIntervalMs = 120;

    /** How often the message thread asks whether a transfer has stalled. */
    static constexpr int stallCheckMs = 1000;

private:
    class Download;

    void changed (TaskChange change);
    void requestDownload (const juce::String& code);
    /** Checks the server's answer for a task and starts its transfer (or reuses a kept file). */
    void downloadAnswered (const juce::String& code, const ApiResult& result);
    void downloadProgressed (const juce::String& code, int downloadId, juce::int64 bytes);
    void downloadFinished (const juce::String& code, int downloadId, TransferEnd end);
    /** Hashes the task's file on a thread of its own. */
    void verify (const juce::String& code);
    void verified (const juce::String& code, const juce::File& file, bool intact);

    Host& host;
    Api& api;
    AliveFlag alive;
    std::map<juce::String, Task> tasks;
    std::map<juce::String, std::unique_ptr<Download>> downloads;
    int nextDownloadId = 1;

    JUCE_DECLARE_NON_COPYABLE (TaskTable)
};
} // namespace dorva
