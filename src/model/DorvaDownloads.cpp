// The front half of a task: ask the server for the download, check the answer, fetch the
// installer, hash it off the message thread and verify the release signature again.

#include "model/Api.h"
#include "model/DorvaDownload.h"

#include "base/DataFolders.h"
#include "base/ReleaseSignature.h"
#include "base/crypto/Sha256.h"
#include "install/DownloadAnswer.h"
#include "install/InstalledProducts.h"
#include "l10n/Translations.h"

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

Dorva::Download::Download (Dorva& owner, const juce::String& productCode, int downloadId, const juce::URL& address, const juce::File& partial, juce::int64 size)
    : id (downloadId)
    , model (owner)
    , code (productCode)
    , transfer (address, partial, size, reportsTo (owner, productCode, downloadId))
{
}

Dorva::Download::~Download()
{
    stopTimer();
}

bool Dorva::Download::start()
{
    if (! transfer.start())
        return false;

    startTimer (stallCheckMs);
    return true;
}

void Dorva::Download::timerCallback()
{
    if (! transfer.hasStalled())
        return;

    // ended through the same door as a report, since ending it destroys this object
    stopTimer();
    postIfAlive (model.alive, [&owner = model, c = code, downloadId = id]
                 { owner.downloadFinished (c, downloadId, TransferEnd::interrupted); });
}

InstallerTransfer::Reports Dorva::Download::reportsTo (Dorva& owner, const juce::String& code, int downloadId)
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

void Dorva::downloadProgressed (const juce::String& code, int downloadId, juce::int64 bytes)
{
    const auto d = downloads.find (code);
    auto t = tasks.find (code);

    if (d == downloads.end() || d->second->id != downloadId || t == tasks.end() || t->second.state != TaskState::downloading)
        return;

    t->second.downloaded = bytes;
    sendChangeMessage();
}

const Task* Dorva::findTask (const juce::String& code) const
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto t = tasks.find (code);
    return t == tasks.end() ? nullptr : &t->second;
}

void Dorva::install (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* product = findProduct (code);

    if (product == nullptr || ! product->release.has_value() || product->status == "coming-soon")
        return;

    if (const auto* existing = findTask (code); existing != nullptr && existing->state != TaskState::failed)
        return;

    Task task;
    task.productCode = code;
    tasks[code] = task;
    sendChangeMessage();
    beginDownload (code);
}

void Dorva::updateAll()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // install() only touches the tasks, so the list stays as it is while it is walked
    for (const auto& product : catalogue.products)
        if (hasUpdate (product))
            install (product.code);
}

void Dorva::beginDownload (const juce::String& code)
{
    auto body = juce::var (new juce::DynamicObject());
    body.getDynamicObject()->setProperty ("product", code);
    body.getDynamicObject()->setProperty ("platform", platformName);

    // the client's alive flag guards the done function; the work only talks to the client
    api->run ([body] (const Api::Requests& requests)
              { return requests.post ("download", body); },
              [this, code] (const ApiResult& result)
              { downloadAnswered (code, result); });
}

void Dorva::downloadAnswered (const juce::String& code, const ApiResult& result)
{
    online = result.error != "network";

    const auto t = tasks.find (code);

    if (t == tasks.end())
        return;

    if (! result.isSuccess())
        return failTask (code, failureMessage (result));

    const auto checked = checkDownloadAnswer (result.json, t->second, platformName, receiptVersionOf (findProduct (code)));
    auto& task = t->second;
    task = checked.task;

    if (! checked.isAccepted())
        return failTask (code, checked.failure);

    const auto folder = localDataFolder().getChildFile (task.selfUpdate ? "Updates" : "Downloads");

    if (localDataFolder() == juce::File() || ! folder.createDirectory().wasOk())
        return failTask (code, trFormat ("Cannot write to the folder {0}. Check that your user profile folder is writable.", { folder.getFullPathName() }));

    const auto file = folder.getChildFile (storedInstallerName (task));
    task.file = file.getFullPathName();

    if (file.existsAsFile() && file.getSize() == task.size)
    {
        task.state = TaskState::checking;
        task.downloaded = task.size;
        sendChangeMessage();
        return downloadFinished (code, 0, TransferEnd::complete);
    }

    task.state = TaskState::downloading;
    task.downloaded = 0;
    const auto partial = partialFileFor (file);
    partial.deleteFile();

    auto download = std::make_unique<Download> (*this, code, nextDownloadId++, juce::URL (task.url), partial, task.size);

    if (! download->start())
        return failTask (code, tr ("The download could not start. Check the internet connection."));

    downloads[code] = std::move (download);
    sendChangeMessage();
}

void Dorva::downloadFinished (const juce::String& code, int downloadId, TransferEnd end)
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
        return failTask (code, transferFailure (end, file.getParentDirectory()));
    }

    if (partial.existsAsFile())
    {
        file.deleteFile();

        if (! partial.moveFileTo (file))
        {
            partial.deleteFile();
            return failTask (code, tr ("The download was interrupted. Check the internet connection and try again."));
        }
    }

    task.state = TaskState::checking;
    task.downloaded = task.size;
    sendChangeMessage();
    verifyDownload (code);
}

void Dorva::verifyDownload (const juce::String& code)
{
    const auto& current = tasks.at (code);
    const juce::File file (current.file);
    const auto sha256 = current.sha256;
    const auto size = current.size;

    inBackground (
        alive,
        [file, sha256, size, flag = alive]
        {
            return file.getSize() == size && sha256OfFile (file, [flag]
                                                           { return flag->load(); })
                                                 == sha256;
        },
        [this, code, file] (bool good)
        {
            const auto t = tasks.find (code);

            if (t == tasks.end() || t->second.state != TaskState::checking || t->second.file != file.getFullPathName())
                return;

            auto& task = t->second;

            if (! good)
            {
                file.deleteFile();
                return failTask (code, tr ("The downloaded file is damaged (its checksum does not match). Please try again."));
            }

            if (! checkReleaseSignature (code, platformName, task.version, task.sha256, task.size, task.signature, task.keyId))
            {
                file.deleteFile();
                return failTask (code, tr ("The download has no valid Orlvane Audio signature, so it was not installed."));
            }

            if (task.selfUpdate)
                return startDorvaUpdate (code);

            task.state = TaskState::waiting;
            sendChangeMessage();
            maybeRunJob();
        });
}

void Dorva::failTask (const juce::String& code, const juce::String& message)
{
    downloads.erase (code);

    if (const auto t = tasks.find (code); t != tasks.end())
    {
        t->second.state = TaskState::failed;
        t->second.message = message;
    }

    notify (message, true);
    maybeRunJob();
}

void Dorva::cancel (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto t = tasks.find (code);

    if (t == tasks.end() || t->second.state == TaskState::installing || t->second.state == TaskState::uninstalling)
        return;

    downloads.erase (code);

    if (t->second.file.isNotEmpty())
        partialFileFor (juce::File (t->second.file)).deleteFile();

    tasks.erase (t);
    sendChangeMessage();
}
} // namespace dorva
