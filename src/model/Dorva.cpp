#include "model/Dorva.h"

#include "BuildConfig.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "install/InstalledByDorva.h"
#include "install/SystemIntegration.h"
#include "l10n/Translations.h"
#include "model/Api.h"
#include "model/DorvaDownload.h"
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

    void setMember (juce::var& object, const char* name, const juce::var& value)
    {
        if (auto* o = object.getDynamicObject())
            o->setProperty (name, value);
    }
} // namespace

Dorva::Dorva()
    : Dorva (Options {})
{
}

Dorva::Dorva (Options opts)
    : options (std::move (opts))
    , api (std::make_unique<Api> (options.apiBaseAddress.isNotEmpty() ? options.apiBaseAddress : defaultApiBaseAddress()))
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
    downloads.clear();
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
              {
                  online = result.error != "network";

                  if (result.isSuccess())
                  {
                      settings.lastEmail = trimmed;
                      saveSettings (settings);
                  }

                  if (callback != nullptr)
                      callback (result);

                  sendChangeMessage();
              });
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
              });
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

    // library.json's text is made on the worker, where its 700 bytes a product cost the
    // message thread nothing; only writing it waits for the answer to be taken
    auto text = std::make_shared<juce::String>();

    api->run ([parameters, text] (const Api::Requests& requests)
              {
                 auto result = requests.get ("catalog", parameters);

                 if (result.isSuccess())
                 {
                     const auto accountResult = requests.get ("account");

                     if (accountResult.isSuccess())
                         setMember (result.json, "_account", accountResult.json["account"]);

                     const auto accountValue = result.json["_account"];
                     *text = libraryText (result.json, isJsonObject (accountValue) ? accountValue : juce::var());
                 }

                 return result; },
              [this, generation = sessionGeneration, text] (const ApiResult& result)
              {
                  --busy;
                  online = result.error != "network";

                  // An answer to a session that has ended since must not bring its catalogue
                  // back, nor end the session that followed it.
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

                          parseCatalogue (catalogue, result.json, installed, installedByDorva);
                          saveLibraryText (*text);
                          savedAt = now();
                      }
                  }

                  sendChangeMessage();
              });
}

void Dorva::timerCallback()
{
    const auto t = now();

    // a product installed, updated or removed outside this program shows without a restart
    if (! jobRunning && t - lastInstalledScan > rescanAfterSeconds && refreshInstalled())
        sendChangeMessage();

    confirmUninstalls();

    const auto period = uninstalledAt.empty() ? idlePeriodMs : confirmingPeriodMs;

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
    if (result.isSuccess())
        return {};

    const auto& e = result.error;

    if (e == "network")
        return tr ("Cannot reach Orlvane Audio. Check the internet connection and try again.");
    if (e == "insecure")
        return tr ("The connection is not secure, so nothing was sent.");
    if (e == "invalid_credentials")
        return tr ("The code is not right or has expired. Check it or ask for a new one.");
    if (e == "rate_limited")
        return tr ("Too many attempts. Please wait a few minutes and try again.");
    if (e == "invalid_session" || e == "machine_mismatch")
        return tr ("Your session has ended. Please sign in again.");
    if (e == "invalid_request")
        return trFormat ("The server did not accept the request: {0}", { result.message });
    if (e == "bad_answer")
        return trFormat ("The server answered with an error ({0}). Please try again later.", { result.message });

    return result.message.isNotEmpty() ? result.message : tr ("Something went wrong. Please try again.");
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
    juce::Thread::launch ([flag = std::move (flag), work = std::move (work), done = std::move (done)]
                          {
                              const auto ok = work();

                              postIfAlive (flag, [ok, done]
                                           {
                                               if (done != nullptr)
                                                   done (ok);
                                           }); });
}
} // namespace dorva
