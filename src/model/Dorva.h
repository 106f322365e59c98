#pragma once

// Dorva composes the model from a few collaborators and forwards to them (every definition of
// its own is in model/Dorva.cpp):
//   model/TaskTable    the tasks and the downloads behind them: the server's answer, the
//                      transfer, the hash and the signature
//   model/JobQueue     waiting tasks into one elevated job, the runner's codes, uninstall
//                      confirmation
//   model/SelfUpdate   the program's own new installer
//   model/NoticeBoard  the transient messages shown as toasts

#include "base/Account.h"
#include "base/ApiResult.h"
#include "base/InstalledProduct.h"
#include "base/Notice.h"
#include "base/PostBack.h"
#include "base/Settings.h"
#include "base/Task.h"
#include "install/JobTypes.h"
#include "install/TransferEnd.h"
#include "model/Catalogue.h"
#include "model/JobQueue.h"
#include "model/NoticeBoard.h"
#include "model/SelfUpdate.h"
#include "model/TaskTable.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace dorva
{
class Api;
class FileReplacement;

enum class SignInState
{
    signedOut = 0,
    signedIn = 1
};

/** The program's state while it runs as the desktop program: sign-in, catalogue, installed
    products, tasks and notices. Everything runs on the message thread; every change ends with an
    asynchronous change broadcast. */
class Dorva : public juce::ChangeBroadcaster,
              private juce::Timer,
              private TaskTable::Host,
              private JobQueue::Host
{
public:
    /** What tests replace; the program uses the defaults. */
    struct Options
    {
        /** Empty: the vendor's own (defaultApiBaseAddress). */
        juce::String apiBaseAddress;
        /** Unix seconds. */
        std::function<juce::int64()> clock;
        /** The high-resolution millisecond counter that dates notices. */
        std::function<double()> milliseconds;
        /** Opens a web page; returns whether it was opened. */
        std::function<bool (const juce::String&)> openInBrowser;
        /** Runs one job to its end, on the job's own thread; runJob with this program's
            executable when not set. */
        std::function<JobResult (const std::vector<JobItem>&, const JobProgress&)> runJob;
        /** Verified tasks stay waiting instead of going into a job. */
        bool holdJobs = false;
        /** Quits the program once its own new installer has started; the running
            application's system quit request when not set. */
        std::function<void()> quit;
    };

    Dorva();
    explicit Dorva (Options options);
    ~Dorva() override;

    void requestCode (const juce::String& email, std::function<void (const ApiResult&)> callback);
    void signIn (const juce::String& email, const juce::String& code, std::function<void (const ApiResult&)> callback);
    void signOut();
    void refresh();

    void handleLink (const juce::String& link);
    juce::String takePendingProduct();

    void notify (const juce::String& text, bool isError);
    void dismissNotice (int id);

    /** The user's words for a failed result; empty for a success. */
    static juce::String failureMessage (const ApiResult& result);

    void setWindowShown (bool shown);
    void settingsChanged();

    /** The vendor folder the user chose: the folder itself when it is called "Orlvane Audio",
        else its child of that name, which is made and written to once. One that cannot be
        written gets an error notice and the setting stays; the default one is stored as empty.
        True when the setting was taken. */
    bool chooseOrlvaneFolder (const juce::File& chosen);
    /** The VST3 folder the user chose; the standard one is stored as empty. */
    void chooseVst3Folder (const juce::File& chosen);

    /** Starts installing or updating one product: asks for its download, fetches and verifies it. */
    void install (const juce::String& code);
    /** install() for every product for which canUpdate holds, in catalogue order. */
    void updateAll();
    /** Whether updateAll would start this product's update: it has one and nothing of it is
        under way (a failed task is started again). What the Updates page counts and offers. */
    bool canUpdate (const Product& product) const;
    /** Cancels a task that is not part of a running job, or dismisses a failed one. */
    void cancel (const juce::String& code);
    const Task* findTask (const juce::String& code) const;
    /** Queues the removal of an installed product through its uninstaller. */
    void uninstall (const juce::String& code);
    /** Starts downloading the program's own new release, when the catalogue offers one. */
    void updateDorva();
    const std::map<juce::String, Task>& getTasks() const { return tasks.getTasks(); }

    bool openUrl (const juce::String& address);
    void openAccountPage();
    void openProductPage (const juce::String& code);

    /** Rescans the installed products and attaches them to the catalogue's products; true when
        what is installed changed. Does not broadcast. */
    bool refreshInstalled();

    /** Starts the installed application of a product in the catalogue; an error notice tells
        when it could not be started. Nothing happens for a product without one. */
    void openApp (const juce::String& code);

    /** Runs work on a thread of its own and hands its answer to done on the message thread,
        unless the flag was cleared by then. */
    static void inBackground (AliveFlag alive, std::function<bool()> work, std::function<void (bool)> done);

    SignInState getState() const { return state; }
    const Account& getAccount() const { return account; }
    const std::vector<Product>& getProducts() const { return catalogue.products; }
    const Product* findProduct (const juce::String& code) const { return dorva::findProduct (catalogue, code); }
    const std::vector<Notice>& getNotices() const { return notices.getNotices(); }
    bool isOnline() const { return online; }
    int getBusy() const { return busy; }
    bool isCatalogueLoaded() const { return catalogue.catalogueLoaded; }
    const juce::String& getLatestDorvaVersion() const { return catalogue.latestDorvaVersion; }
    const juce::String& getDorvaCode() const { return catalogue.dorvaCode; }
    const juce::String& getAccountUrl() const { return catalogue.accountUrl; }
    const juce::String& getSupportUrl() const { return catalogue.supportUrl; }
    const Settings& getSettings() const { return settings; }
    Settings& getSettings() { return settings; }
    juce::int64 getSavedAt() const { return savedAt; }
    const InstalledProducts& getInstalled() const { return installed; }
    const InstalledHashes& getInstalledByDorva() const { return installedByDorva; }
    juce::int64 getLastInstalledScan() const { return lastInstalledScan; }
    const AliveFlag& getAliveFlag() const { return alive; }
    bool isJobRunning() const { return jobs.isRunning(); }

    /** One timer tick, as the timer would run it (tests drive the clock through this). */
    void tick() { timerCallback(); }

    static constexpr int idlePeriodMs = 30000;
    static constexpr int confirmingPeriodMs = 2000;
    static constexpr double noticeLifetimeMs = 9000.0;
    static constexpr size_t maxNotices = 4;
    /** How long a successful uninstaller's product may stay listed before it counts as
        unfinished. */
    static constexpr double uninstallConfirmMs = JobQueue::uninstallConfirmMs;

private:
    void timerCallback() override;

    // what the collaborators ask of the model
    void tasksChanged (TaskChange change) override;
    void taskFailed (const juce::String& message) override;
    const Product* productFor (const juce::String& code) const override;
    void serverAnswered (const ApiResult& result) override;
    void selfUpdateVerified (const juce::String& code) override;
    const std::vector<Product>& jobProducts() const override;
    const Settings& jobSettings() const override;
    void jobNotice (const juce::String& text, bool isError) override;
    void installSucceeded (const Task& task) override;
    void jobHandled (bool installedSome) override;
    void jobProgressed() override;
    bool isStillInstalled (const juce::String& code) const override;
    double jobMilliseconds() const override;

    /** options.runJob, else the real runner: this program's elevated instance. */
    JobQueue::Runner jobRunner() const;
    /** options.quit, else the running application's system quit request. */
    std::function<void()> quitter() const;

    // the named handlers of the server's answers
    void codeRequested (const juce::String& email, const ApiResult& result, const std::function<void (const ApiResult&)>& callback);
    void signInAnswered (const ApiResult& result, const std::function<void (const ApiResult&)>& callback);
    /** library is library.json for a successful answer, written ahead on the worker and put in
        place here only when the answer is taken (nothing otherwise). */
    void catalogueAnswered (const ApiResult& result, int generation, const std::unique_ptr<FileReplacement>& library);

    juce::int64 now() const;
    double milliseconds() const;
    void endSession();

    Options options;
    AliveFlag alive = makeAliveFlag();

    std::unique_ptr<Api> api;
    Settings settings;
    SignInState state = SignInState::signedOut;
    Account account;
    Catalogue catalogue;
    InstalledProducts installed;
    InstalledHashes installedByDorva;
    TaskTable tasks;
    JobQueue jobs;
    SelfUpdate selfUpdate;
    NoticeBoard notices { maxNotices, noticeLifetimeMs };
    juce::String pendingProduct;
    juce::String machineId;
    bool online = true;
    bool windowShown = false;
    int busy = 0;
    juce::int64 savedAt = 0;
    juce::int64 lastInstalledScan = 0;

    /** Counts sign-ins and session ends, so that an answer started under one session is never
        applied to the next. */
    int sessionGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (Dorva)
};
} // namespace dorva
