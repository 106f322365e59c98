// The front half of a task: ask the server for the download, check the answer, fetch the
// installer, hash it off the message thread and verify the release signature again.

#include "install/DorvaDownload.h"

#include "install/InstalledProducts.h"
#include "install/ReleaseSignature.h"
#include "install/ValidationRules.h"
#include "install/crypto/Sha256.h"
#include "l10n/Translations.h"
#include "model/DataFolders.h"
#include "model/JsonText.h"
#include "model/ProgramConstants.h"

namespace dorva
{
namespace
{
    juce::File partialFileFor (const juce::File& file)
    {
        return file.getSiblingFile (file.getFileName() + ".part");
    }

    bool isReceipt (InstalledSource source)
    {
        return source == InstalledSource::machineReceipt || source == InstalledSource::userReceipt;
    }
} // namespace

Dorva::Download::Download (Dorva& owner, juce::String productCode, int downloadId)
    : id (downloadId)
    , model (owner)
    , code (std::move (productCode))
    , alive (owner.alive)
{
}

Dorva::Download::~Download()
{
    // waits for the transfer thread, which then makes no further call
    task.reset();
}

void Dorva::Download::progress (juce::URL::DownloadTask*, juce::int64 bytesDownloaded, juce::int64)
{
    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastReport.load() < progressIntervalMs)
        return;

    lastReport.store (now);

    postIfAlive (alive, [&owner = model, c = code, downloadId = id, bytesDownloaded]
                 {
                                         const auto d = owner.downloads.find (c);
                                         auto t = owner.tasks.find (c);

                                         if (d == owner.downloads.end() || d->second->id != downloadId
                                             || t == owner.tasks.end() || t->second.state != TaskState::downloading)
                                             return;

                                         t->second.downloaded = bytesDownloaded;
                                         owner.sendChangeMessage(); });
}

void Dorva::Download::finished (juce::URL::DownloadTask* finishedTask, bool success)
{
    // Status 0 means no HTTP answer arrived at all (a cut connection); the addresses are always
    // https, so only a 200 counts.
    const auto good = success && ! finishedTask->hadError() && finishedTask->statusCode() == 200;

    postIfAlive (alive, [&owner = model, c = code, downloadId = id, good]
                 { owner.downloadFinished (c, downloadId, good); });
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
    api.run ([body] (const Api::Requests& requests)
             { return requests.post ("download", body); },
             [this, code] (const ApiResult& result)
             {
                 online = result.error != "network";

                 const auto t = tasks.find (code);

                 if (t == tasks.end())
                     return;

                 if (! result.isSuccess())
                     return failTask (code, failureMessage (result));

                 auto& task = t->second;
                 const auto& answer = result.json;
                 task.url = jsonText (answer, "url");
                 task.sha256 = jsonText (answer, "sha256").toLowerCase();
                 task.size = (juce::int64) answer.getProperty ("size", 0);
                 task.version = jsonText (answer, "version");
                 task.signature = jsonText (answer, "signature");
                 task.keyId = (int) answer.getProperty ("signature_kid", 0);
                 task.fileName = jsonText (answer, "name");

                 const auto* object = answer.getDynamicObject();
                 const auto consistent = (! object->hasProperty ("product") || jsonText (answer, "product") == code)
                                         && (! object->hasProperty ("platform") || jsonText (answer, "platform") == platformName);

                 if (! consistent || ! isSafeUrl (task.url) || ! isSha256Hex (task.sha256) || task.size <= 0
                     || ! isValidVersion (task.version) || ! isSafeInstallerName (task.fileName, platformName))
                     return failTask (code, tr ("The download address is not safe. Please try again later."));

                 if (! checkReleaseSignature (code, platformName, task.version, task.sha256, task.size, task.signature, task.keyId))
                     return failTask (code, tr ("The download has no valid Orlvane Audio signature, so it was not installed."));

                 juce::String installedVersion;

                 if (const auto* product = findProduct (code); product != nullptr && product->installed.has_value()
                                                               && isReceipt (product->installed->source))
                     installedVersion = product->installed->version;

                 if (! isAcceptableVersion (task.selfUpdate, task.version, programVersion, installedVersion))
                     return failTask (code, tr ("The offered version is older than the one you have, so it was not installed."));

                 const auto folder = localDataFolder().getChildFile (task.selfUpdate ? "Updates" : "Downloads");

                 if (localDataFolder() == juce::File() || ! folder.createDirectory().wasOk())
                     return failTask (code, trFormat ("Cannot write to the folder {0}. Check that your user profile folder is writable.", { folder.getFullPathName() }));

                 const auto file = folder.getChildFile (task.fileName);
                 task.file = file.getFullPathName();

                 if (file.existsAsFile() && file.getSize() == task.size)
                 {
                     task.state = TaskState::checking;
                     task.downloaded = task.size;
                     sendChangeMessage();
                     return downloadFinished (code, 0, true);
                 }

                 task.state = TaskState::downloading;
                 task.downloaded = 0;
                 const auto partial = partialFileFor (file);
                 partial.deleteFile();

                 auto download = std::make_unique<Download> (*this, code, nextDownloadId++);
                 download->task = juce::URL (task.url).downloadToFile (partial, juce::URL::DownloadTaskOptions().withListener (download.get()));

                 if (download->task == nullptr)
                     return failTask (code, tr ("The download could not start. Check the internet connection."));

                 downloads[code] = std::move (download);
                 sendChangeMessage();
             });
}

void Dorva::downloadFinished (const juce::String& code, int downloadId, bool success)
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

    if (partial.existsAsFile())
    {
        if (! success)
        {
            partial.deleteFile();
            return failTask (code, tr ("The download was interrupted. Check the internet connection and try again."));
        }

        file.deleteFile();

        if (! partial.moveFileTo (file))
        {
            partial.deleteFile();
            return failTask (code, tr ("The download was interrupted. Check the internet connection and try again."));
        }
    }
    else if (! success)
    {
        return failTask (code, tr ("The download was interrupted. Check the internet connection and try again."));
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
