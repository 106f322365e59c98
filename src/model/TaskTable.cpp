#include "model/TaskTable.h"

#include "base/DataFolders.h"
#include "base/ReleaseSignature.h"
#include "base/crypto/Sha256.h"
#include "install/DownloadAnswer.h"
#include "install/InstallerTransfer.h"
#include "l10n/Translations.h"
#include "model/Api.h"

#include <juce_events/juce_events.h>

namespace dorva
{
namespace
{
    juce::File partialFileFor (const juce::File& file)
    {
        return file.getSiblingFile (file.getFileName() + ".part");
    }

    /** The task's message for a transfer that did not end complete. */
    juce::String transferFailure (TransferEnd end, const juce::File& folder)
    {
        switch (end)
        {
            case TransferEnd::oversize:
                return tr ("The downloaded file is damaged (its checksum does not match). Please try again.");
            case TransferEnd::unwritable:
                // the same words as for a folder that cannot be made: a full disk is no network fault
                return trFormat ("Cannot write to the folder {0}. Check that your user profile folder is writable.", { folder.getFullPathName() });
            case TransferEnd::complete:
            case TransferEnd::interrupted:
                break;
        }

        return tr ("The download was interrupted. Check the internet connection and try again.");
    }
} // namespace

//==============================================================================
/** One installer transfer of the table, on a thread of its own. Its reports only post work back
    to the message thread, where the table looks the transfer up again by its id; a transfer
    that has stalled ends as interrupted the same way. Destroying it stops the transfer. */
class TaskTable::Download : private juce::Timer
{
public:
    Download (TaskTable& owner, const juce::String& productCode, int downloadId, const juce::URL& address, const juce::File& partial, juce::int64 size)
        : id (downloadId)
        , table (owner)
        , code (productCode)
        , transfer (address, partial, size, reportsTo (owner, productCode, downloadId))
    {
    }

    ~Download() override { stopTimer(); }

    /** Starts the transfer; false when its thread could not be started. */
    bool start()
    {
        if (! transfer.start())
            return false;

        startTimer (stallCheckMs);
        return true;
    }

    const int id;

private:
    static InstallerTransfer::Reports reportsTo (TaskTable& owner, const juce::String& code, int downloadId)
    {
        // called on the transfer's thread, so they hold nothing of this object, which may be gone
        InstallerTransfer::Reports reports;

        reports.progress = [&owner, code, downloadId, flag = owner.alive, lastReport = (juce::uint32) 0] (juce::int64 bytes) mutable
        {
            const auto now = juce::Time::getMillisecondCounter();

            if (now - lastReport < progressIntervalMs)
                return;

            lastReport = now;
            postIfAlive (flag, [&owner, code, downloadId, bytes]
                         { owner.downloadProgressed (code, downloadId, bytes); });
        };

        reports.finished = [&owner, code, downloadId, flag = owner.alive] (TransferEnd end)
        {
            postIfAlive (flag, [&owner, code, downloadId, end]
                         { owner.downloadFinished (code, downloadId, end); });
        };

        return reports;
    }

    void timerCallback() override
    {
        if (! transfer.hasStalled())
            return;

        // ended through the same door as a report, since ending it destroys this object
        stopTimer();
        postIfAlive (table.alive, [&owner = table, c = code, downloadId = id]
                     { owner.downloadFinished (c, downloadId, TransferEnd::interrupted); });
    }

    TaskTable& table;
    const juce::String code;
    InstallerTransfer transfer;
};

//==============================================================================
TaskTable::TaskTable (Host& hostToTell, Api& client, AliveFlag aliveFlag)
    : host (hostToTell)
    , api (client)
    , alive (std::move (aliveFlag))
{
}

TaskTable::~TaskTable() = default;

const Task* TaskTable::find (const juce::String& code) const
{
    const auto t = tasks.find (code);
    return t == tasks.end() ? nullptr : &t->second;
}

void TaskTable::changed (TaskChange change)
{
    host.tasksChanged (change);
}

void TaskTable::startDownload (const juce::String& code, bool selfUpdate)
{
    // whatever the code's task was doing, it is replaced; an old transfer must not finish into it
    downloads.erase (code);

    Task task;
    task.productCode = code;
    task.selfUpdate = selfUpdate;
    tasks[code] = task;
    changed (TaskChange::states);
    requestDownload (code);
}

void TaskTable::put (const Task& task)
{
    downloads.erase (task.productCode);
    tasks[task.productCode] = task;
    changed (TaskChange::states);
}

void TaskTable::queueUninstall (const juce::String& code)
{
    downloads.erase (code);

    Task task;
    task.productCode = code;
    task.uninstall = true;
    task.state = TaskState::waiting;
    tasks[code] = task;
    changed (TaskChange::states);
}

void TaskTable::cancel (const juce::String& code)
{
    const auto t = tasks.find (code);

    if (t == tasks.end() || t->second.state == TaskState::installing || t->second.state == TaskState::uninstalling)
        return;

    downloads.erase (code);

    if (t->second.file.isNotEmpty())
        partialFileFor (juce::File (t->second.file)).deleteFile();

    tasks.erase (t);
    changed (TaskChange::states);
}

void TaskTable::fail (const juce::String& code, const juce::String& message)
{
    downloads.erase (code);

    if (const auto t = tasks.find (code); t != tasks.end())
    {
        t->second.state = TaskState::failed;
        t->second.message = message;
    }

    host.taskFailed (message);
    changed (TaskChange::states);
}

void TaskTable::setState (const juce::String& code, TaskState state)
{
    if (const auto t = tasks.find (code); t != tasks.end() && t->second.state != state)
    {
        t->second.state = state;
        changed (TaskChange::states);
    }
}

void TaskTable::forget (const juce::String& code)
{
    downloads.erase (code);

    if (tasks.erase (code) > 0)
        changed (TaskChange::states);
}

void TaskTable::stopDownloads()
{
    downloads.clear();
}

void TaskTable::requestDownload (const juce::String& code)
{
    auto body = juce::var (new juce::DynamicObject());
    body.getDynamicObject()->setProperty ("product", code);
    body.getDynamicObject()->setProperty ("platform", platformName);

    // the client's alive flag guards the done function; the work only talks to the client
    api.run ([body] (const Api::Requests& requests)
             { return requests.post ("download", body); },
             [this, code] (const ApiResult& result)
             { downloadAnswered (code, result); });
}

void TaskTable::downloadAnswered (const juce::String& code, const ApiResult& result)
{
    host.serverAnswered (result);

    const auto t = tasks.find (code);

    if (t == tasks.end())
        return;

    if (! result.isSuccess())
        return fail (code, failureMessage (result));

    const auto checked = checkDownloadAnswer (result.json, t->second, platformName, receiptVersionOf (host.productFor (code)));
    auto& task = t->second;
    task = checked.task;

    if (! checked.isAccepted())
        return fail (code, checked.failure);

    const auto folder = localDataFolder().getChildFile (task.selfUpdate ? "Updates" : "Downloads");

    if (localDataFolder() == juce::File() || ! folder.createDirectory().wasOk())
        return fail (code, trFormat ("Cannot write to the folder {0}. Check that your user profile folder is writable.", { folder.getFullPathName() }));

    const auto file = folder.getChildFile (storedInstallerName (task));
    task.file = file.getFullPathName();

    if (file.existsAsFile() && file.getSize() == task.size)
    {
        task.state = TaskState::checking;
        task.downloaded = task.size;
        changed (TaskChange::states);
        return downloadFinished (code, 0, TransferEnd::complete);
    }

    task.state = TaskState::downloading;
    task.downloaded = 0;
    const auto partial = partialFileFor (file);
    partial.deleteFile();

    auto download = std::make_unique<Download> (*this, code, nextDownloadId++, juce::URL (task.url), partial, task.size);

    if (! download->start())
        return fail (code, tr ("The download could not start. Check the internet connection."));

    downloads[code] = std::move (download);
    changed (TaskChange::states);
}

void TaskTable::downloadProgressed (const juce::String& code, int downloadId, juce::int64 bytes)
{
    const auto d = downloads.find (code);
    auto t = tasks.find (code);

    if (d == downloads.end() || d->second->id != downloadId || t == tasks.end() || t->second.state != TaskState::downloading)
        return;

    t->second.downloaded = bytes;
    changed (TaskChange::progress);
}

void TaskTable::downloadFinished (const juce::String& code, int downloadId, TransferEnd end)
{
    // a transfer that was cancelled or replaced meanwhile has nothing more to say
    if (const auto d = downloads.find (code); d != downloads.end())
    {
        if (d->second->id != downloadId)
            return;

        downloads.erase (d);
    }
    else if (downloadId != 0)
    {
        return;
    }

    const auto t = tasks.find (code);

    if (t == tasks.end())
        return;

    auto& task = t->second;
    const juce::File file (task.file);
    const auto partial = partialFileFor (file);

    if (end != TransferEnd::complete)
    {
        partial.deleteFile();
        return fail (code, transferFailure (end, file.getParentDirectory()));
    }

    if (partial.existsAsFile())
    {
        file.deleteFile();

        if (! partial.moveFileTo (file))
        {
            partial.deleteFile();
            return fail (code, tr ("The download was interrupted. Check the internet connection and try again."));
        }
    }

    task.state = TaskState::checking;
    task.downloaded = task.size;
    changed (TaskChange::states);
    verify (code);
}

void TaskTable::verify (const juce::String& code)
{
    const auto& task = tasks.at (code);
    const juce::File file (task.file);
    const auto sha256 = task.sha256;
    const auto size = task.size;

    inBackground (
        alive,
        [file, sha256, size, flag = alive]
        {
            return file.getSize() == size && sha256OfFile (file, [flag]
                                                           { return flag->load(); })
                                                 == sha256;
        },
        [this, code, file] (bool intact)
        { verified (code, file, intact); });
}

void TaskTable::verified (const juce::String& code, const juce::File& file, bool intact)
{
    const auto t = tasks.find (code);

    // cancelled, or started again with another file, meanwhile
    if (t == tasks.end() || t->second.state != TaskState::checking || t->second.file != file.getFullPathName())
        return;

    auto& task = t->second;

    if (! intact)
    {
        file.deleteFile();
        return fail (code, tr ("The downloaded file is damaged (its checksum does not match). Please try again."));
    }

    if (! checkReleaseSignature (code, platformName, task.version, task.sha256, task.size, task.signature, task.keyId))
    {
        file.deleteFile();
        return fail (code, tr ("The download has no valid Orlvane Audio signature, so it was not installed."));
    }

    if (task.selfUpdate)
        return host.selfUpdateVerified (code);

    task.state = TaskState::waiting;
    changed (TaskChange::states);
}
} // namespace dorva
