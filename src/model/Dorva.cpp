#include "model/Dorva.h"

#include "BuildConfig.h"
#include "base/ChosenFolders.h"
#include "base/FolderProbe.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/ProductQueries.h"
#include "base/ProgramConstants.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "install/InstalledByDorvaFile.h"
#include "install/InstalledScan.h"
#include "install/JobLauncher.h"
#include "install/SystemIntegration.h"
#include "l10n/Translations.h"
#include "model/Api.h"
#include "model/Library.h"
#include "model/MachineIdentity.h"
#include "model/Session.h"

namespace dorva
{
namespace
{
    constexpr juce::int64 staleWhileShownSeconds = 299;
    constexpr juce::int64 staleOnShowSeconds = 60;
    constexpr juce::int64 rescanAfterSeconds = 29;

    bool hasSessionTokenForm (const juce::String& token)
    {
        return token.startsWith (buildconfig::sessionTokenPrefix);
    }

    juce::var newObject()
    {
        return juce::var (new juce::DynamicObject());
    }

    const juce::String vendorFolderName ("Orlvane Audio");

    bool sameWindowsPath (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }

    void setMember (juce::var& object, const char* name, const juce::var& value)
    {
        if (auto* o = object.getDynamicObject())
            o->setProperty (name, value);
    }

    /** Lets go of the last answer's records and tree on a thread of its own: for a large
        catalogue they are tens of thousands of small blocks, freed in milliseconds that the
        library's showing of the new answer would otherwise wait for. Their counts are atomic,
        and nothing else holds them but for reading. */
    void letGoInBackground (Catalogue& catalogue)
    {
        auto old = std::make_shared<std::pair<std::vector<Product>, juce::var>> (std::move (catalogue.products), std::move (catalogue.catalogueJson));
        catalogue.products.clear();
        catalogue.catalogueJson = juce::var();

        if (old->first.empty() && old->second.isVoid())
            return;

        juce::Thread::launch ([old]
                              {
                                  old->first.clear();
                                  old->second = juce::var(); });
    }
} // namespace

Dorva::Dorva()
    : Dorva (Options {})
{
}

Dorva::Dorva (Options opts)
    : options (std::move (opts))
    , api (std::make_unique<Api> (options.apiBaseAddress.isNotEmpty() ? options.apiBaseAddress : defaultApiBaseAddress()))
    , tasks (*this, *api, alive)
    , jobs (*this, tasks, jobRunner(), alive, options.holdJobs)
    , selfUpdate (tasks, jobRunner(), alive, quitter())
{
    JUCE_ASSERT_MESSAGE_THREAD

    settings = loadSettings();
    setLanguage (settings.language);

    loadInstalledByDorva (installedByDorva);
    refreshInstalled();
    machineId = machineIdentifier();

    const auto session = loadSession();

    if (hasSessionTokenForm (session.token) && session.email.isNotEmpty())
    {
        api->setToken (session.token);
        account.email = session.email;
        state = SignInState::signedIn;

        const auto cached = parseJson (libraryFile().loadFileAsString());

        if (isJsonObject (cached))
        {
            parseAccount (account, cached["account"]);
            parseCatalogue (catalogue, cached["catalog"], installed, installedByDorva);
            savedAt = (juce::int64) cached["saved_at"];
        }

        refresh();
    }

    startTimer (idlePeriodMs);
}

Dorva::~Dorva()
{
    JUCE_ASSERT_MESSAGE_THREAD

    stopTimer();
    alive->store (false);
    tasks.stopDownloads();
    api->shutdown();
}

juce::int64 Dorva::now() const
{
    if (options.clock != nullptr)
        return options.clock();

    return juce::Time::currentTimeMillis() / 1000;
}

double Dorva::milliseconds() const
{
    return options.milliseconds != nullptr ? options.milliseconds() : juce::Time::getMillisecondCounterHiRes();
}

void Dorva::requestCode (const juce::String& email, std::function<void (const ApiResult&)> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto trimmed = email.trim();

    auto body = newObject();
    setMember (body, "email", trimmed);
    setMember (body, "lang", currentLanguage());

    api->run ([body] (const Api::Requests& requests)
              { return requests.post ("code", body); },
              [this, trimmed, callback] (const ApiResult& result)
              { codeRequested (trimmed, result, callback); });
}

void Dorva::codeRequested (const juce::String& email, const ApiResult& result, const std::function<void (const ApiResult&)>& callback)
{
    online = result.error != "network";

    if (result.isSuccess())
    {
        settings.lastEmail = email;
        saveSettings (settings);
    }

    if (callback != nullptr)
        callback (result);

    sendChangeMessage();
}

void Dorva::signIn (const juce::String& email, const juce::String& code, std::function<void (const ApiResult&)> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto body = newObject();
    setMember (body, "machine", machineId);
    setMember (body, "machine_name", computerName());
    setMember (body, "os", systemText());
    setMember (body, "email", email.trim());
    setMember (body, "code", code.retainCharacters ("0123456789"));
    setMember (body, "app_version", programVersion);
    setMember (body, "lang", currentLanguage());

    // no earlier session's token goes with it (taken by the request as it is queued)
    api->setToken ({});
    api->run ([body] (const Api::Requests& requests)
              { return requests.post ("sign-in", body); },
              [this, callback] (const ApiResult& result)
              { signInAnswered (result, callback); });
}

void Dorva::signInAnswered (const ApiResult& result, const std::function<void (const ApiResult&)>& callback)
{
    online = result.error != "network";

    if (result.isSuccess())
    {
        const auto token = result.json["session"].toString();
        api->setToken (token);
        parseAccount (account, result.json["account"]);
        saveSession ({ token, account.email });
        settings.lastEmail = account.email;
        saveSettings (settings);
        state = SignInState::signedIn;
        ++sessionGeneration;
        refresh();
    }

    if (callback != nullptr)
        callback (result);

    sendChangeMessage();
}

void Dorva::signOut()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The server is told with this session's token, which the request took when it was
    // queued; the client forgets it here and now, as a late clear in the background would
    // erase the token of a session signed in meanwhile.
    api->run ([] (const Api::Requests& requests)
              { return requests.post ("sign-out", newObject()); },
              nullptr);
    api->setToken ({});

    clearSession();
    state = SignInState::signedOut;
    ++sessionGeneration;
    account = {};
    catalogue.products.clear();
    catalogue.catalogueLoaded = false;
    sendChangeMessage();
}

void Dorva::endSession()
{
    clearSession();
    api->setToken ({});
    state = SignInState::signedOut;
    ++sessionGeneration;
    catalogue.products.clear();
    catalogue.catalogueLoaded = false;
    notify (tr ("Your session has ended. Please sign in again."), true);
}

void Dorva::refresh()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (state != SignInState::signedIn)
        return;

    ++busy;

    Api::Parameters parameters { { "platform", platformName }, { "lang", currentLanguage() } };

    for (const auto& [code, record] : installed)
        if (record.source != InstalledSource::manifest && record.version.isNotEmpty())
            parameters.emplace_back ("installed[" + code + "]", record.version);

    // library.json is made and written on the worker, where its 700 bytes a product cost the
    // message thread nothing; only putting it in place waits for the answer to be taken
    auto library = std::make_shared<std::unique_ptr<FileReplacement>>();

    api->run ([parameters, library] (const Api::Requests& requests)
              {
                 auto result = requests.get ("catalog", parameters);

                 if (result.isSuccess())
                 {
                     const auto accountResult = requests.get ("account");

                     if (accountResult.isSuccess())
                         setMember (result.json, "_account", accountResult.json["account"]);

                     const auto accountValue = result.json["_account"];
                     *library = prepareLibrary (result.json, isJsonObject (accountValue) ? accountValue : juce::var());
                 }

                 return result; },
              [this, generation = sessionGeneration, library] (const ApiResult& result)
              { catalogueAnswered (result, generation, *library); });
}

void Dorva::catalogueAnswered (const ApiResult& result, int generation, const std::unique_ptr<FileReplacement>& library)
{
    --busy;
    online = result.error != "network";

    // An answer to a session that has ended since must not bring its catalogue back, nor end
    // the session that followed it.
    if (generation == sessionGeneration && state == SignInState::signedIn)
    {
        if (result.error == "invalid_session" || result.error == "machine_mismatch")
        {
            endSession();
            return;
        }

        if (result.isSuccess())
        {
            const auto accountValue = result.json["_account"];

            if (isJsonObject (accountValue))
                parseAccount (account, accountValue);

            letGoInBackground (catalogue);
            parseCatalogue (catalogue, result.json, installed, installedByDorva);
            if (library != nullptr)
                library->commit();
            savedAt = now();
        }
    }

    sendChangeMessage();
}

void Dorva::timerCallback()
{
    const auto t = now();

    // a product installed, updated or removed outside this program shows without a restart
    if (! jobs.isRunning() && t - lastInstalledScan > rescanAfterSeconds && refreshInstalled())
        sendChangeMessage();

    jobs.confirmUninstalls();

    const auto period = jobs.isConfirming() ? confirmingPeriodMs : idlePeriodMs;

    if (getTimerInterval() != period)
        startTimer (period);

    if (state == SignInState::signedIn && windowShown && t - savedAt > staleWhileShownSeconds)
        refresh();

    // Notices expire whether or not anyone is signed in: the notice that a session ended is
    // posted exactly when nobody is.
    if (notices.expire (milliseconds()))
        sendChangeMessage();
}

void Dorva::setWindowShown (bool shown)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto wasShown = windowShown;
    windowShown = shown;

    if (shown && ! wasShown && state == SignInState::signedIn && now() - savedAt > staleOnShowSeconds)
        refresh();
}

void Dorva::notify (const juce::String& text, bool isError)
{
    JUCE_ASSERT_MESSAGE_THREAD

    notices.post (text, isError, milliseconds());
    juce::Logger::writeToLog (isError ? "! " + text : text);
    sendChangeMessage();
}

void Dorva::dismissNotice (int id)
{
    JUCE_ASSERT_MESSAGE_THREAD

    notices.dismiss (id);
    sendChangeMessage();
}

juce::String Dorva::failureMessage (const ApiResult& result)
{
    return dorva::failureMessage (result);
}

void Dorva::settingsChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD

    saveSettings (settings);
    setLanguage (settings.language);
    setLaunchAtLogin (settings.launchAtLogin);
    sendChangeMessage();
}

void Dorva::handleLink (const juce::String& link)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto start = link.indexOfIgnoreCase (linkSchemePrefix);
    auto rest = start < 0 ? juce::String() : link.substring (start + juce::String (linkSchemePrefix).length());
    rest = rest.trimCharactersAtEnd ("/");

    const auto slash = rest.indexOfChar ('/');
    const auto code = slash < 0 ? juce::String() : rest.substring (slash + 1).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");

    juce::Logger::writeToLog ("Link: " + link);

    if (code.isNotEmpty())
        pendingProduct = code;

    if (state == SignInState::signedIn)
        refresh();

    sendChangeMessage();
}

juce::String Dorva::takePendingProduct()
{
    JUCE_ASSERT_MESSAGE_THREAD

    return std::exchange (pendingProduct, {});
}

bool Dorva::openUrl (const juce::String& address)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isVendorUrl (address))
        return false;

    if (options.openInBrowser != nullptr)
        return options.openInBrowser (address);

    return juce::URL (address).launchInDefaultBrowser();
}

void Dorva::openAccountPage()
{
    JUCE_ASSERT_MESSAGE_THREAD

    openUrl (catalogue.accountUrl.isNotEmpty() ? catalogue.accountUrl : juce::String (buildconfig::webOrigin) + "/account");
}

void Dorva::openProductPage (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (const auto* product = findProduct (code))
        openUrl (product->url);
}

void Dorva::inBackground (AliveFlag flag, std::function<bool()> work, std::function<void (bool)> done)
{
    dorva::inBackground (std::move (flag), std::move (work), std::move (done));
}

//==============================================================================
const Task* Dorva::findTask (const juce::String& code) const
{
    JUCE_ASSERT_MESSAGE_THREAD

    return tasks.find (code);
}

void Dorva::install (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* product = findProduct (code);

    if (product == nullptr || ! product->release.has_value() || isComingSoon (*product))
        return;

    if (const auto* existing = findTask (code); existing != nullptr && existing->state != TaskState::failed)
        return;

    tasks.startDownload (code, false);
}

void Dorva::updateAll()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // install() only touches the tasks, so the list stays as it is while it is walked
    for (const auto& product : catalogue.products)
        if (canUpdate (product))
            install (product.code);
}

bool Dorva::canUpdate (const Product& product) const
{
    const auto* task = findTask (product.code);
    return hasUpdate (product) && (task == nullptr || task->state == TaskState::failed);
}

void Dorva::cancel (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    tasks.cancel (code);
}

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

    tasks.queueUninstall (code);
}

void Dorva::updateDorva()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (catalogue.latestDorvaVersion.isEmpty() || catalogue.dorvaCode.isEmpty())
        return;

    selfUpdate.begin (catalogue.dorvaCode);
}

bool Dorva::refreshInstalled()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto scanned = scanInstalled();
    const auto changed = ! sameInstalledProducts (scanned, installed);

    installed = std::move (scanned);
    lastInstalledScan = now();
    attachInstalled (catalogue.products, installed, installedByDorva);
    return changed;
}

void Dorva::openApp (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* product = findProduct (code);

    if (product == nullptr || ! product->installed.has_value())
        return;

    const auto path = standalonePath (*product->installed);

    if (path.isEmpty())
        return;

    if (! juce::File (path).startAsProcess())
        notify (trFormat ("{0} could not be started.", { product->name }), true);
}

bool Dorva::chooseOrlvaneFolder (const juce::File& chosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // tested by writing to it before it is taken, so that installers are never handed a folder
    // they cannot fill; one that an administrator's account owns (as the installers' runner
    // leaves the folders it secures) the user cannot write, but the elevated installers can
    const auto target = chosen.getFileName().equalsIgnoreCase (vendorFolderName) ? chosen : chosen.getChildFile (vendorFolderName);

    if (! (target.isDirectory() && isOwnedByTrustedAccount (target)) && ! canWriteTo (target))
    {
        notify (trFormat ("Cannot write to {0}. Choose another folder.", { target.getFullPathName() }), true);
        return false;
    }

    settings.orlvaneFolder = sameWindowsPath (target, defaultOrlvaneFolder()) ? juce::String() : target.getFullPathName();
    settingsChanged();
    return true;
}

void Dorva::chooseVst3Folder (const juce::File& chosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // the installers look for the standard folder themselves; only another one is passed on
    settings.vst3Folder = sameWindowsPath (chosen, defaultVst3Folder()) ? juce::String() : chosen.getFullPathName();
    settingsChanged();
}

//==============================================================================
JobQueue::Runner Dorva::jobRunner() const
{
    if (options.runJob != nullptr)
        return options.runJob;

    return [] (const std::vector<JobItem>& items, const JobProgress& progress)
    { return runJob (items, progress); };
}

std::function<void()> Dorva::quitter() const
{
    if (options.quit != nullptr)
        return options.quit;

    return []
    {
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    };
}

void Dorva::tasksChanged (TaskChange change)
{
    sendChangeMessage();

    // whatever changed a task may let a waiting job start: a download that ended, failed or was
    // cancelled, a task that became waiting
    if (change == TaskChange::states)
        jobs.reconsiderSoon();
}

void Dorva::taskFailed (const juce::String& message)
{
    notify (message, true);
}

const Product* Dorva::productFor (const juce::String& code) const
{
    return findProduct (code);
}

void Dorva::serverAnswered (const ApiResult& result)
{
    online = result.error != "network";
}

void Dorva::selfUpdateVerified (const juce::String& code)
{
    selfUpdate.start (code);
}

const std::vector<Product>& Dorva::jobProducts() const
{
    return catalogue.products;
}

const Settings& Dorva::jobSettings() const
{
    return settings;
}

void Dorva::jobNotice (const juce::String& text, bool isError)
{
    notify (text, isError);
}

void Dorva::installSucceeded (const Task& task)
{
    installedByDorva[task.productCode] = task.sha256;

    if (! settings.keepInstallers && juce::File::isAbsolutePath (task.file))
        juce::File (task.file).deleteFile();

    const auto* product = findProduct (task.productCode);
    notify (trFormat ("{0} {1} is installed.", { product != nullptr ? product->name : task.productCode, task.version }), false);
}

void Dorva::jobHandled (bool installedSome)
{
    saveInstalledByDorva (installedByDorva);
    refreshInstalled();

    if (installedSome)
        refresh();

    // an uninstaller that has already finished is confirmed at the next tick, not 30 s later
    if (jobs.isConfirming() && getTimerInterval() != confirmingPeriodMs)
        startTimer (confirmingPeriodMs);

    sendChangeMessage();
}

void Dorva::jobProgressed()
{
    sendChangeMessage();
}

bool Dorva::isStillInstalled (const juce::String& code) const
{
    return installed.count (code) > 0;
}

double Dorva::jobMilliseconds() const
{
    return milliseconds();
}
} // namespace dorva
