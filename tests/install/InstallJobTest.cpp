// Install jobs end to end under Wine: the model signed in to a reference server of its own that
// serves the real sample installers, and this build's program as the elevated runner. Every
// test puts back the products, receipts, folders and state files it changed.
//
// Wine runs every process elevated and starts a "runas" child without asking, so a declined
// elevation prompt cannot happen here; the model's handling of it is tested with a stand-in
// runner that reports it.

#include "RecordingLogger.h"
#include "SampleInstalls.h"
#include "ServerTestSupport.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/ProgramConstants.h"
#include "base/ValidationRules.h"
#include "install/InstalledByDorvaFile.h"
#include "install/InstalledScan.h"
#include "install/JobLauncher.h"
#include "install/JobStatus.h"
#include "install/WorkFolder.h"
#include "model/Library.h"
#include "model/Session.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace dorva
{
namespace
{
    using namespace test;
    using platform::KnownFolder;
    using platform::RegistryHive;
    namespace sample = orlvane::sample::testing;

    const ServerUnderTest server { juce::File (ORLVANE_JOB_SERVER_STATE) };

    const juce::String runnerProgram = fromHost (ORLVANE_RUNNER_PROGRAM).getFullPathName();

    juce::File managerFolder() { return vendorPrograms().getChildFile ("Orlvane Audio Manager"); }
    juce::File windowsTemp() { return knownFolder (KnownFolder::system).getParentDirectory().getChildFile ("Temp"); }
    juce::File downloadsFolder() { return localDataFolder().getChildFile ("Downloads"); }

    /** Where a product's verified installer is kept: its code and "_" before the offer's name. */
    juce::File downloadedInstaller (const juce::String& code, const juce::String& fileName)
    {
        return downloadsFolder().getChildFile (code + "_" + fileName);
    }
    juce::File updatesFolder() { return localDataFolder().getChildFile ("Updates"); }

    juce::String receiptKeyOf (const juce::String& code) { return juce::String (receiptsKey) + "\\" + code; }

    bool hasMachineReceipt (const juce::String& code)
    {
        return platform::readRegistryString (RegistryHive::localMachine, receiptKeyOf (code), "receipt", maxReceiptBytes).has_value();
    }

    juce::Array<juce::File> workFolders()
    {
        return windowsTemp().findChildFiles (juce::File::findDirectories, false, juce::String (workFolderPrefix) + "*");
    }

    bool sameBytes (const juce::File& a, const juce::File& b)
    {
        juce::MemoryBlock x, y;
        return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
    }

    /** Whether the server has taken its held answer for the endpoint: the request it holds has
        arrived (and no later one can get it). */
    bool overrideTaken (const ServerUnderTest& heldBy, const juce::String& endpoint)
    {
        Api control (heldBy.apiBase());
        const auto state = control.get ("test/state");
        return state.isSuccess() && ! state.json["overrides"].hasProperty (juce::Identifier (endpoint));
    }

    using test::RecordingLogger;

    const std::initializer_list<const char*> productsUsed { "aurora-reverb", "ember-drive", "vela-synth", "test-restart-needed", "test-single-setup", "test-slow-uninstall", "test-stuck-uninstall" };

    /** The product with everything of it gone, the runner's record of its folders as well. */
    void forgetProduct (const char* code)
    {
        removeProduct (installer (code));
        platform::deleteRegistryKey (RegistryHive::localMachine, "Software\\Orlvane Audio\\Runner\\Folders\\" + juce::String (code));
    }

    void removeManager()
    {
        for (const auto& folder : workFolders())
            for (auto id : sample::processesRunning (folder.getChildFile ("stage\\setup-0.exe").getFullPathName().toWideCharPointer()))
                sample::endProcess (id);

        managerFolder().deleteRecursively();
        platform::deleteRegistryKey (RegistryHive::localMachine, "Software\\Orlvane Audio\\Manager");
    }

    class InstallJobs : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::Logger::setCurrentLogger (&log);

            for (const auto* code : productsUsed)
                forgetProduct (code);

            removeManager();

            sharedPlaces.remember();

            for (const auto& folder : workFolders())
                workFoldersBefore.add (folder.getFullPathName());

            for (const auto& folder : { downloadsFolder(), updatesFolder(), jobsFolder() })
                folder.deleteRecursively();

            model = std::make_unique<Dorva> (options());
            email = uniqueEmail ("jobs");
            ASSERT_NO_FATAL_FAILURE (signIn (*model, server, email));
        }

        void TearDown() override
        {
            standInMayEnd.signal(); // a stand-in runner held by a test that stopped early
            // a job still running would post into a model that is gone: let it end first
            EXPECT_TRUE (runUntil ([&]
                                   { return model == nullptr || ! model->isJobRunning(); },
                                   120000));
            model.reset();
            pump (100);

            Api control (server.apiBase());
            control.post ("test/offer", object ({ { "product", "aurora-reverb" } }));
            control.post ("test/offer", object ({ { "product", "orlvane-audio-manager" } }));
            server.clearOverrides();

            for (const auto* code : productsUsed)
                forgetProduct (code);

            removeManager();

            sharedPlaces.putBack();

            for (const auto& folder : newWorkFolders())
                folder.deleteRecursively();

            for (const auto& folder : { downloadsFolder(), updatesFolder(), jobsFolder() })
                folder.deleteRecursively();

            juce::Logger::setCurrentLogger (nullptr);
        }

        using Runner = std::function<JobResult (const std::vector<JobItem>&, const JobProgress&)>;

        Dorva::Options options()
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.clock = [this]
            { return juce::Time::currentTimeMillis() / 1000 + clockOffset.load(); };
            o.milliseconds = [this]
            { return juce::Time::getMillisecondCounterHiRes() + millisecondsOffset.load(); };
            o.quit = [this]
            { ++quits; };
            o.runJob = [this] (const std::vector<JobItem>& items, const JobProgress& progress)
            {
                {
                    const juce::ScopedLock guard (jobsLock);
                    jobs.push_back (items);
                }

                ++runnerStarts;
                JobProgress recordingProgress;

                if (progress != nullptr)
                {
                    recordingProgress = [this, progress] (int index)
                    {
                        {
                            const juce::ScopedLock guard (jobsLock);
                            progressSeen.push_back (index);
                        }

                        progress (index);
                    };
                }

                return standIn != nullptr ? standIn (items, recordingProgress) : runJob (items, recordingProgress, runnerProgram);
            };
            return o;
        }

        juce::Array<juce::File> newWorkFolders() const
        {
            juce::Array<juce::File> result;

            for (const auto& folder : workFolders())
                if (! workFoldersBefore.contains (folder.getFullPathName()))
                    result.add (folder);

            return result;
        }

        /** The products of each job the model started, in item order. */
        std::vector<juce::StringArray> jobProducts()
        {
            const juce::ScopedLock guard (jobsLock);
            std::vector<juce::StringArray> result;

            for (const auto& items : jobs)
            {
                juce::StringArray codes;

                for (const auto& item : items)
                    codes.add (item.product);

                result.push_back (codes);
            }

            return result;
        }

        /** Waits until no job runs and none of the tasks is still on its way into one. */
        bool settle (int timeoutMs = 180000)
        {
            return runUntil ([&]
                             {
                                 if (model->isJobRunning() || model->getBusy() > 0)
                                     return false;

                                 for (const auto& [code, task] : model->getTasks())
                                     if (task.state != TaskState::failed && task.state != TaskState::uninstalling)
                                         return false;

                                 return true; },
                             timeoutMs);
        }

        /** Lets the catalogue offer another release (empty: the newest) and refreshes. */
        void offer (const juce::String& code, const juce::String& version)
        {
            Api control (server.apiBase());
            const auto result = control.post ("test/offer", object ({ { "product", code }, { "version", version } }));
            ASSERT_TRUE (result.isSuccess()) << result.error << " " << result.message;
            model->refresh();
            ASSERT_TRUE (runUntil ([&]
                                   { return model->getBusy() == 0; }));
        }

        const Product& product (const juce::String& code)
        {
            const auto* p = model->findProduct (code);
            static const Product none;
            EXPECT_NE (p, nullptr) << code;
            return p != nullptr ? *p : none;
        }

        juce::String installedVersion (const juce::String& code)
        {
            const auto& p = product (code);
            return p.installed.has_value() ? p.installed->version : juce::String();
        }

        juce::String installedNotice (const juce::String& code, const juce::String& version)
        {
            return product (code).name + " " + version + " is installed.";
        }

        /** The version the server recorded for this account's computer. */
        juce::String reportedVersion (const juce::String& code)
        {
            Api control (server.apiBase());
            const auto state = control.get ("test/state");
            const auto account = state.json["accounts"].getDynamicObject();
            const auto machines = account != nullptr ? account->getProperty (email)["installed"] : juce::var();

            if (auto* m = machines.getDynamicObject())
                for (const auto& machine : m->getProperties())
                    if (const auto version = machine.value[juce::Identifier (code)]["version"].toString(); version.isNotEmpty())
                        return version;

            return {};
        }

        /** Installs the product, then runs its uninstaller; both jobs have ended on return. */
        void installThenUninstall (const juce::String& code)
        {
            model->install (code);
            ASSERT_TRUE (settle());
            ASSERT_TRUE (hasMachineReceipt (code)) << "not installed";
            model->uninstall (code);
            ASSERT_TRUE (settle());
        }

        void expectFailed (const juce::String& code, const juce::String& message)
        {
            const auto* task = model->findTask (code);
            ASSERT_NE (task, nullptr) << code;
            EXPECT_EQ (task->state, TaskState::failed) << code;
            EXPECT_EQ (task->message, message) << code;
            EXPECT_EQ (log.count ("! " + message), 1) << message;
        }

        RecordingLogger log;
        std::unique_ptr<Dorva> model;
        juce::String email;

        std::atomic<juce::int64> clockOffset { 0 };
        std::atomic<double> millisecondsOffset { 0 };
        std::atomic<int> runnerStarts { 0 };
        std::atomic<int> quits { 0 };
        Runner standIn;
        /** What a stand-in runner that has to wait waits for; signalled at the latest by TearDown. */
        juce::WaitableEvent standInMayEnd { true };

        juce::CriticalSection jobsLock;
        std::vector<std::vector<JobItem>> jobs;
        /** The item indexes the runner's status named, in the order they were passed on. */
        std::vector<int> progressSeen;

        SharedInstallPlaces sharedPlaces;
        juce::StringArray workFoldersBefore;
    };
} // namespace

TEST_F (InstallJobs, TwoProductsAtOnceAreInstalledWithOneElevation)
{
    const juce::StringArray codes { "ember-drive", "vela-synth" };

    // in the opposite order: the job's items follow the product codes
    model->install (codes[1]);
    model->install (codes[0]);
    ASSERT_TRUE (settle());

    EXPECT_EQ (runnerStarts.load(), 1);
    EXPECT_EQ (newWorkFolders().size(), 1) << "one runner process";
    ASSERT_EQ (jobProducts().size(), 1u);
    EXPECT_EQ (jobProducts()[0], codes);
    EXPECT_TRUE (model->getTasks().empty());

    const auto hashes = juce::JSON::parse (installedByDorvaFile().loadFileAsString());

    for (const auto& code : codes)
    {
        SCOPED_TRACE (code);
        const auto& release = *product (code).release;
        EXPECT_TRUE (hasMachineReceipt (code));
        EXPECT_EQ (installedVersion (code), release.version) << "the rescan attached the receipt";
        EXPECT_EQ (product (code).installedByDorva, release.fileSha256);
        EXPECT_EQ (hashes[juce::Identifier (code)].toString(), release.fileSha256);
        EXPECT_EQ (log.count (installedNotice (code, release.version)), 1);
        EXPECT_FALSE (downloadedInstaller (code, release.fileName).exists()) << "installers are not kept";
        EXPECT_TRUE (runUntil ([&]
                               { return reportedVersion (code) == release.version; },
                               30000))
            << "the refresh after the job";
    }

    EXPECT_TRUE (jobsFolder().findChildFiles (juce::File::findFiles, false).isEmpty()) << "the job file is deleted";

    {
        // each change of the item being handled is passed on once, ending with "all done"
        const juce::ScopedLock guard (jobsLock);
        ASSERT_FALSE (progressSeen.empty());
        EXPECT_TRUE (std::is_sorted (progressSeen.begin(), progressSeen.end()));
        EXPECT_EQ (std::adjacent_find (progressSeen.begin(), progressSeen.end()), progressSeen.end());
        EXPECT_EQ (progressSeen.back(), 2);
    }

    if (newWorkFolders().size() == 1)
    {
        const auto status = parseJobStatus (newWorkFolders()[0].getChildFile (statusFileName).loadFileAsString());
        ASSERT_TRUE (status.has_value());
        EXPECT_EQ (status->current, 2);
        EXPECT_EQ (status->codes, (std::vector<int> { 0, 0 }));
    }
}

TEST_F (InstallJobs, AFolderChosenOnAnotherDriveIsInstalledIntoAndUninstalledFrom)
{
    // the settings page makes it, as the user, and writes its test file into it; the host's /tmp
    // is Z:\tmp in the prefix
    const auto drive = juce::File ("Z:\\tmp").getChildFile ("install-job-" + juce::Uuid().toString());
    ASSERT_TRUE (drive.createDirectory());
    const auto chosen = drive.getChildFile ("Orlvane Audio");
    ASSERT_TRUE (model->chooseOrlvaneFolder (drive));
    ASSERT_EQ (model->getSettings().orlvaneFolder, chosen.getFullPathName());

    const juce::String code = "vela-synth";
    model->install (code);
    ASSERT_TRUE (settle());
    EXPECT_EQ (model->findTask (code), nullptr) << (model->findTask (code) != nullptr ? model->findTask (code)->message : juce::String());
    EXPECT_TRUE (hasMachineReceipt (code));
    EXPECT_TRUE (chosen.getChildFile (product (code).name).getChildFile ("Presets").isDirectory());

    // taken over by the runner, it is still the user's choice, and the uninstaller may go there
    EXPECT_TRUE (model->chooseOrlvaneFolder (drive));
    model->uninstall (code);
    ASSERT_TRUE (settle());
    EXPECT_FALSE (hasMachineReceipt (code));
    ASSERT_TRUE (runUntil ([&]
                           { return model->findTask (code) == nullptr; },
                           10000));
    EXPECT_EQ (log.count (product (code).name + " was uninstalled."), 1);

    drive.deleteRecursively();
}

TEST_F (InstallJobs, AnUpdateAndTheSameVersionAgainAreInstalledButAnOlderOneIsRefused)
{
    const juce::String code = "aurora-reverb";
    ASSERT_NO_FATAL_FAILURE (offer (code, "2.0.0"));
    model->install (code);
    ASSERT_TRUE (settle());
    EXPECT_EQ (installedVersion (code), "2.0.0");
    EXPECT_FALSE (hasUpdate (product (code)));

    ASSERT_NO_FATAL_FAILURE (offer (code, "2.1.0"));
    EXPECT_TRUE (hasUpdate (product (code)));
    model->install (code);
    ASSERT_TRUE (settle());
    EXPECT_EQ (model->findTask (code), nullptr);
    EXPECT_EQ (installedVersion (code), "2.1.0");
    EXPECT_EQ (log.count (installedNotice (code, "2.1.0")), 1);

    // the same release again: installed once more
    model->install (code);
    ASSERT_TRUE (settle());
    EXPECT_EQ (model->findTask (code), nullptr);
    EXPECT_EQ (log.count (installedNotice (code, "2.1.0")), 2);
    EXPECT_EQ (runnerStarts.load(), 3);

    ASSERT_NO_FATAL_FAILURE (offer (code, "2.0.0"));
    model->install (code);
    ASSERT_TRUE (settle());
    ASSERT_NO_FATAL_FAILURE (expectFailed (code, "The offered version is older than the one you have, so it was not installed."));
    EXPECT_EQ (runnerStarts.load(), 3) << "nothing was handed to the runner";
    EXPECT_EQ (installedVersion (code), "2.1.0");
}

TEST_F (InstallJobs, AnUninstallIsConfirmedWhenTheRescanNoLongerFindsTheProduct)
{
    const juce::String code = "vela-synth";
    model->install (code);
    ASSERT_TRUE (settle());
    ASSERT_TRUE (hasMachineReceipt (code));

    model->uninstall (code);
    const auto* task = model->findTask (code);
    ASSERT_NE (task, nullptr);
    EXPECT_TRUE (task->uninstall);
    ASSERT_TRUE (settle());
    EXPECT_EQ (jobProducts().back(), juce::StringArray { code });
    EXPECT_FALSE (hasMachineReceipt (code));

    // the model's own timer, now every 2 s, confirms it from the rescan right after the job
    ASSERT_TRUE (runUntil ([&]
                           { return model->findTask (code) == nullptr; },
                           10000));
    EXPECT_EQ (log.count (product (code).name + " was uninstalled."), 1);
    EXPECT_FALSE (product (code).installed.has_value());

    // nothing left to uninstall
    model->uninstall (code);
    EXPECT_EQ (model->findTask (code), nullptr);
}

TEST_F (InstallJobs, ADelayedUninstallerIsConfirmedByALaterRescan)
{
    const juce::String code = "test-slow-uninstall";
    ASSERT_NO_FATAL_FAILURE (installThenUninstall (code));

    const auto* task = model->findTask (code);
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->state, TaskState::uninstalling) << "its uninstaller succeeded, the product is still listed";

    // its worker removes the product 4 s after the uninstaller ended
    ASSERT_TRUE (runUntil ([&]
                           { return ! hasMachineReceipt (code); },
                           30000));
    pump (2500);
    EXPECT_NE (model->findTask (code), nullptr) << "no rescan within 30 s of the last one";

    clockOffset += 31;
    ASSERT_TRUE (runUntil ([&]
                           { return model->findTask (code) == nullptr; },
                           10000));
    EXPECT_EQ (log.count (product (code).name + " was uninstalled."), 1);
}

TEST_F (InstallJobs, AnUninstallerThatNeverFinishesIsReportedAfterThreeMinutes)
{
    const juce::String code = "test-stuck-uninstall";
    ASSERT_NO_FATAL_FAILURE (installThenUninstall (code));

    clockOffset += 31;
    model->tick();
    ASSERT_NE (model->findTask (code), nullptr);
    EXPECT_EQ (model->findTask (code)->state, TaskState::uninstalling);

    millisecondsOffset = millisecondsOffset.load() + Dorva::uninstallConfirmMs - 5000.0;
    model->tick();
    EXPECT_NE (model->findTask (code), nullptr) << "not three minutes yet";

    millisecondsOffset = millisecondsOffset.load() + 6000.0;
    model->tick();
    EXPECT_EQ (model->findTask (code), nullptr);
    EXPECT_EQ (log.count ("! The uninstaller of " + product (code).name + " did not finish. Check Windows Settings > Apps."), 1);
    EXPECT_TRUE (product (code).installed.has_value());
}

TEST_F (InstallJobs, AnUninstallIsNotReportedUnfinishedWhileAnotherJobKeepsTheRescanWaiting)
{
    const juce::String code = "test-stuck-uninstall";
    ASSERT_NO_FATAL_FAILURE (installThenUninstall (code));

    standIn = [&] (const std::vector<JobItem>& items, const JobProgress&)
    {
        standInMayEnd.wait (120000);
        return JobResult { true, std::vector<int> (items.size(), 0), {} };
    };

    model->install ("ember-drive");
    ASSERT_TRUE (runUntil ([&]
                           { return model->isJobRunning(); },
                           60000));

    millisecondsOffset = millisecondsOffset.load() + Dorva::uninstallConfirmMs + 1000.0;
    model->tick();
    ASSERT_NE (model->findTask (code), nullptr) << "three minutes, but nothing has looked since the other job began";
    EXPECT_EQ (model->findTask (code)->state, TaskState::uninstalling);

    // the job's end rescans: still listed, so now it is reported
    standInMayEnd.signal();
    ASSERT_TRUE (settle());
    model->tick();
    EXPECT_EQ (model->findTask (code), nullptr);
    EXPECT_EQ (log.count ("! The uninstaller of " + product (code).name + " did not finish. Check Windows Settings > Apps."), 1);
}

TEST_F (InstallJobs, AProductWhosePlugInIsOpenFailsAndTheRestOfTheJobGoesAhead)
{
    const juce::String held = "aurora-reverb", other = "vela-synth";
    model->install (held);
    ASSERT_TRUE (settle());
    const auto plugIn = vst3Path (*product (held).installed);
    ASSERT_TRUE (juce::File (plugIn).existsAsFile()) << plugIn;

    const juce::String inUse = "Aurora Reverb is open in another program (for example your DAW). Close it and try again.";
    {
        // a host has the plug-in loaded
        sample::ExclusiveFile host (plugIn.toWideCharPointer());
        ASSERT_TRUE (host.isOpen());

        model->install (held);
        model->install (other);
        ASSERT_TRUE (settle());
        ASSERT_NO_FATAL_FAILURE (expectFailed (held, inUse));
        EXPECT_EQ (model->findTask (other), nullptr) << model->findTask (other)->message;
        EXPECT_TRUE (hasMachineReceipt (other));
        EXPECT_EQ (jobProducts().back(), juce::StringArray { other });
        EXPECT_EQ (runnerStarts.load(), 2);

        // when every waiting task fails the test, nothing is asked of the runner
        model->cancel (held);
        model->uninstall (held);
        ASSERT_TRUE (settle());
        EXPECT_EQ (model->findTask (held)->state, TaskState::failed);
        EXPECT_EQ (log.count ("! " + inUse), 2);
        EXPECT_EQ (runnerStarts.load(), 2);
    }

    EXPECT_TRUE (hasMachineReceipt (held));
}

TEST_F (InstallJobs, ARunnerEndedFromOutsideFailsWhatItDidNotReportAndTheNextJobStartsAfresh)
{
    // the second item's installer takes three seconds: time to end the runner while it waits
    const juce::String done = "ember-drive", cut = "test-single-setup";
    model->install (cut);
    model->install (done);

    juce::File killedFolder;
    std::vector<unsigned long> setups;
    ASSERT_TRUE (runUntil ([&]
                           {
                               for (const auto& folder : newWorkFolders())
                               {
                                   const auto status = parseJobStatus (folder.getChildFile (statusFileName).loadFileAsString());
                                   const auto running = sample::processesRunning (folder.getChildFile ("stage\\setup-1.exe").getFullPathName().toWideCharPointer());

                                   if (status.has_value() && status->current == 1 && ! running.empty())
                                   {
                                       killedFolder = folder;
                                       setups = running;
                                   }
                               }

                               return killedFolder != juce::File(); },
                           60000));

    const auto runners = sample::processesRunning (runnerProgram.toWideCharPointer());
    ASSERT_EQ (runners.size(), 1u) << "the one elevated runner of this test";
    sample::endProcess (runners[0]);
    ASSERT_TRUE (settle());

    // the first item was reported and stands; the one the runner never reported fails
    EXPECT_EQ (model->findTask (done), nullptr);
    EXPECT_EQ (log.count (installedNotice (done, product (done).release->version)), 1);
    ASSERT_NO_FATAL_FAILURE (expectFailed (cut, "The installer did not pass the safety check, so it was not run."));
    EXPECT_FALSE (model->isJobRunning());
    EXPECT_TRUE (jobsFolder().findChildFiles (juce::File::findFiles, false).isEmpty()) << "the job file is deleted";

    // what the ended runner started goes on without it: ended here, as the user would end it
    for (auto id : setups)
        sample::endProcess (id);

    removeProduct (installer (cut));

    const auto contentOf = [] (const juce::File& folder)
    {
        juce::StringArray lines;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            lines.add (f.getRelativePathFrom (folder) + " " + juce::String (f.getSize()) + " " + juce::String (f.getLastModificationTime().toMilliseconds()));

        lines.sort (false);
        return lines.joinIntoString ("\n");
    };
    const auto killedContent = contentOf (killedFolder);

    // "Try again": a job of its own in a work folder of its own, which installs the product
    model->cancel (cut);
    model->install (cut);
    ASSERT_TRUE (settle());
    EXPECT_EQ (model->findTask (cut), nullptr) << (model->findTask (cut) != nullptr ? model->findTask (cut)->message : juce::String());
    EXPECT_TRUE (hasMachineReceipt (cut));
    EXPECT_EQ (runnerStarts.load(), 2);

    const auto folders = newWorkFolders();
    ASSERT_EQ (folders.size(), 2);
    const auto fresh = folders[0] == killedFolder ? folders[1] : folders[0];
    EXPECT_NE (fresh, killedFolder);
    const auto status = parseJobStatus (fresh.getChildFile (statusFileName).loadFileAsString());
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (status->codes, (std::vector<int> { 0 }));
    EXPECT_EQ (contentOf (killedFolder), killedContent) << "nothing of the ended job's folder is touched again";
}

TEST_F (InstallJobs, CancellingTheLastDownloadLetsTheWaitingProductGoIntoAJob)
{
    const juce::String waiting = "ember-drive", cancelled = "vela-synth";
    const auto cancelledFile = downloadedInstaller (cancelled, product (cancelled).release->fileName);

    standIn = [] (const std::vector<JobItem>& items, const JobProgress&)
    {
        return JobResult { true, std::vector<int> (items.size(), 0), {} };
    };

    struct Case
    {
        const char* what;
        TaskState cancelledIn;
    };

    for (const auto& c : { Case { "cancelled while preparing", TaskState::preparing }, Case { "cancelled while downloading", TaskState::downloading } })
    {
        SCOPED_TRACE (c.what);
        const auto jobsBefore = runnerStarts.load();

        // the other product is held where the user cancels it: its download answer, or its file
        if (c.cancelledIn == TaskState::preparing)
            server.overrideAnswer ("download", object ({ { "answer", "slow" }, { "ms", 6000 } }));
        else
            server.overrideAnswer ("files/" + product (cancelled).release->fileName, object ({ { "answer", "trickle" }, { "ms", 800 } }));

        model->install (cancelled);
        ASSERT_TRUE (runUntil ([&]
                               { const auto* t = model->findTask (cancelled); return t != nullptr && t->state == c.cancelledIn; }));
        ASSERT_TRUE (runUntil ([&]
                               { return overrideTaken (server, c.cancelledIn == TaskState::preparing ? juce::String ("download") : "files/" + product (cancelled).release->fileName); }))
            << "the held answer is the cancelled product's";
        model->install (waiting);
        ASSERT_TRUE (runUntil ([&]
                               { const auto* t = model->findTask (waiting); return t != nullptr && t->state == TaskState::waiting; }));
        pump (300);
        ASSERT_EQ (runnerStarts.load(), jobsBefore) << "no job while the other download runs";

        model->cancel (cancelled);
        EXPECT_EQ (model->findTask (cancelled), nullptr);

        // the job starts without any further action of the user
        EXPECT_TRUE (runUntil ([&]
                               { return runnerStarts.load() == jobsBefore + 1; },
                               10000));
        ASSERT_TRUE (settle());
        EXPECT_EQ (jobProducts().back(), juce::StringArray { waiting });
        EXPECT_EQ (model->findTask (waiting), nullptr) << "installed";
        // the transfer's thread takes its file away once its blocked read returns
        EXPECT_TRUE (runUntil ([&]
                               { return ! cancelledFile.getSiblingFile (cancelledFile.getFileName() + ".part").exists(); },
                               10000));
        server.clearOverrides();
    }
}

TEST_F (InstallJobs, AnInstallerExitCodeIsInTheFailureText)
{
    const juce::String code = "test-restart-needed";
    model->install (code);
    ASSERT_TRUE (settle());
    ASSERT_NO_FATAL_FAILURE (expectFailed (code, "The installer stopped with an error (code 3010)."));
    EXPECT_EQ (model->getInstalledByDorva().count (code), 0u) << "only a success is recorded";
    EXPECT_TRUE (downloadedInstaller (code, product (code).release->fileName).existsAsFile()) << "a failed installer is kept";
}

// A declined consent prompt needs a person at the prompt, on Windows as well: the model's answer to
// the runner's "declined" is shown here with a stand-in runner that reports it.
TEST_F (InstallJobs, TheRunnersReportBecomesEachTasksResult)
{
    struct Case
    {
        const char* what;
        JobResult result;
        juce::String first, second; ///< failure texts; empty: installed
    };

    const juce::String safety = "The installer did not pass the safety check, so it was not run.";
    const juce::String permission = "Installation needs the administrator's permission. Try again and confirm it.";

    JobResult onlyFirst { true, { -1, -1 }, {} };
    takeFinalStatus (onlyFirst, jobStatusText (1, { 0 }, {}));

    const Case cases[] = {
        { "codes for only the first item", onlyFirst, {}, safety },
        { "an installer's code and a refusal", { true, { 5, -1 }, {} }, "The installer stopped with an error (code 5).", safety },
        { "the elevation declined", { false, { -1, -1 }, "declined" }, permission, permission },
        { "the runner not started", { false, { -1, -1 }, "elevation_failed" }, "The installation could not start (elevation_failed).", "The installation could not start (elevation_failed)." },
    };

    const juce::String first = "ember-drive", second = "vela-synth";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        standIn = [&c] (const std::vector<JobItem>& items, const JobProgress& progress)
        {
            EXPECT_EQ (items.size(), 2u);
            progress (0);
            progress (1);
            return c.result;
        };

        model->install (second);
        model->install (first);
        ASSERT_TRUE (settle());

        for (const auto& [code, text] : { std::pair (first, c.first), std::pair (second, c.second) })
        {
            SCOPED_TRACE (code);

            if (text.isEmpty())
            {
                EXPECT_EQ (model->findTask (code), nullptr);
                EXPECT_GE (log.count (installedNotice (code, product (code).release->version)), 1);
                EXPECT_EQ (model->getInstalledByDorva().at (code), product (code).release->fileSha256);
            }
            else
            {
                const auto* task = model->findTask (code);
                ASSERT_NE (task, nullptr);
                EXPECT_EQ (task->state, TaskState::failed);
                EXPECT_EQ (task->message, text);
                model->cancel (code);
            }
        }
    }

    // the real start of a program that is not there: the job file goes with it
    standIn = [] (const std::vector<JobItem>& items, const JobProgress& progress)
    {
        return runJob (items, progress, "C:\\no such folder\\OrlvaneAudioManager.exe");
    };
    const juce::String notStarted = "The installation could not start (elevation_failed).";
    const auto before = log.count ("! " + notStarted);
    model->install (first);
    ASSERT_TRUE (settle());
    ASSERT_NE (model->findTask (first), nullptr);
    EXPECT_EQ (model->findTask (first)->message, notStarted);
    EXPECT_EQ (log.count ("! " + notStarted), before + 1);
    EXPECT_TRUE (jobsFolder().findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (InstallJobs, UninstallNeedsAnUninstallerOnDisk)
{
    // a product known only from this user's receipt has no uninstaller in it
    const juce::String code = "vela-synth";
    ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, receiptKeyOf (code), "receipt", "{\"product\": \"vela-synth\", \"name\": \"Vela\", \"version\": \"1.0.0\"}"));
    model->refreshInstalled();
    ASSERT_TRUE (product (code).installed.has_value());

    model->uninstall (code);
    EXPECT_EQ (model->findTask (code), nullptr);
    EXPECT_EQ (log.count ("! The uninstaller of Vela was not found. Remove it in Windows Settings > Apps."), 1);
    EXPECT_EQ (runnerStarts.load(), 0);

    // a product that is not installed: nothing at all
    model->uninstall ("ember-drive");
    EXPECT_EQ (model->findTask ("ember-drive"), nullptr);
}

TEST_F (InstallJobs, TheProgramUpdatesItselfAndQuits)
{
    const juce::String code = "orlvane-audio-manager";

    // its own version is never offered as an update
    ASSERT_NO_FATAL_FAILURE (offer (code, programVersion));
    EXPECT_TRUE (model->getLatestDorvaVersion().isEmpty());
    model->updateDorva();
    EXPECT_TRUE (model->getTasks().empty());

    // the test build of the program's installer carries a stand-in, which notes its start and
    // ends: the real program would stay on the prefix's desktop with the prefix user's profile
    ASSERT_NO_FATAL_FAILURE (offer (code, "1.0.0.9"));
    ASSERT_EQ (model->getDorvaCode(), code);
    const auto& newer = installer (code, model->getLatestDorvaVersion());
    const auto started = managerFolder().getChildFile ("started.txt");
    ASSERT_TRUE (isNewerVersion (newer.version, programVersion)) << newer.version;

    model->updateDorva();
    ASSERT_TRUE (runUntil ([&]
                           { return quits.load() > 0 || model->findTask (code)->state == TaskState::failed; },
                           120000));
    ASSERT_EQ (quits.load(), 1) << model->findTask (code)->message;
    EXPECT_EQ (model->findTask (code)->state, TaskState::installing) << "until the program has gone";
    EXPECT_EQ (log.count ("Starting the Dorva update " + newer.version), 1);
    EXPECT_FALSE (model->isJobRunning());
    {
        const juce::ScopedLock guard (jobsLock);
        ASSERT_EQ (jobs.size(), 1u);
        ASSERT_EQ (jobs[0].size(), 1u);
        EXPECT_TRUE (jobs[0][0].selfUpdate);
        EXPECT_TRUE (jobs[0][0].orlvaneFolder.isEmpty());
    }

    EXPECT_TRUE (sameBytes (updatesFolder().getChildFile (newer.file.getFileName()), newer.file)) << "the Updates folder keeps it";

    // the runner did not wait for the installer, which puts the new program in place
    const auto program = managerFolder().getChildFile ("OrlvaneAudioManager.exe");
    EXPECT_TRUE (runUntil ([&]
                           { return sameBytes (program, newer.payload); },
                           60000))
        << program.getFullPathName();

    // and starts it again, as the user of the desktop (Wine's explorer.exe: no shell window)
    EXPECT_TRUE (runUntil ([&]
                           { return started.existsAsFile(); },
                           60000))
        << "the updated program was not started";
    EXPECT_TRUE (started.loadFileAsString().contains (program.getFullPathName())) << started.loadFileAsString();
}

TEST_F (InstallJobs, TheUpdateDoesNotWaitForAProductJobAndFailsWithItsOwnTexts)
{
    // Under Wine a transfer that waits for its answer holds up the process's other requests, so
    // a product task kept downloading would hold the update's own request too: a product job
    // that is still running stands in for the other work the update does not wait for.
    const juce::String code = "orlvane-audio-manager";

    struct Case
    {
        const char* what;
        JobResult result;
        juce::String failure; ///< empty: the program quits
    };

    const Case cases[] = {
        { "the installer started", { true, { 0 }, {} }, {} },
        { "the elevation declined", { false, { -1 }, "declined" }, "Installation needs the administrator's permission. Try again and confirm it." },
        { "the item refused", { true, { -1 }, {} }, "The update could not start." },
        { "the runner not started", { false, { -1 }, "elevation_failed" }, "The update could not start." },
    };

    std::atomic<const Case*> current { nullptr };

    standIn = [&] (const std::vector<JobItem>& items, const JobProgress& progress)
    {
        if (! items.front().selfUpdate)
        {
            standInMayEnd.wait (120000);
            return JobResult { true, { 0 }, {} };
        }

        EXPECT_EQ (items.size(), 1u);
        EXPECT_TRUE (items[0].orlvaneFolder.isEmpty());
        EXPECT_EQ (progress, nullptr);
        return current.load()->result;
    };

    model->install ("ember-drive");
    ASSERT_TRUE (runUntil ([&]
                           { const auto* t = model->findTask ("ember-drive"); return t != nullptr && t->state == TaskState::installing; }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        quits = 0;
        current = &c;

        model->updateDorva();
        ASSERT_TRUE (runUntil ([&]
                               { return quits.load() > 0 || model->findTask (code)->state == TaskState::failed; },
                               60000));
        EXPECT_TRUE (model->isJobRunning());
        EXPECT_EQ (model->findTask ("ember-drive")->state, TaskState::installing);

        if (c.failure.isEmpty())
        {
            EXPECT_EQ (quits.load(), 1);
            EXPECT_EQ (model->findTask (code)->state, TaskState::installing);
        }
        else
        {
            EXPECT_EQ (quits.load(), 0);
            EXPECT_EQ (model->findTask (code)->message, c.failure);
        }
    }

    standInMayEnd.signal();
    ASSERT_TRUE (settle());
    EXPECT_EQ (model->findTask ("ember-drive"), nullptr);
}

TEST_F (InstallJobs, AnUpdateStartedAgainIsNotFailedByTheEarlierRunsAnswer)
{
    const juce::String code = "orlvane-audio-manager";
    ASSERT_NO_FATAL_FAILURE (offer (code, {}));
    ASSERT_FALSE (model->getLatestDorvaVersion().isEmpty());

    // the first run waits at the consent prompt, which is then declined; the second one starts
    std::atomic<int> runs { 0 };
    standIn = [&] (const std::vector<JobItem>&, const JobProgress&)
    {
        if (++runs == 1)
        {
            standInMayEnd.wait (120000);
            return JobResult { false, { -1 }, "declined" };
        }

        return JobResult { true, { 0 }, {} };
    };

    model->updateDorva();
    ASSERT_TRUE (runUntil ([&]
                           { return runs.load() == 1; },
                           60000));
    ASSERT_EQ (model->findTask (code)->state, TaskState::installing);

    model->updateDorva();
    standInMayEnd.signal();
    ASSERT_TRUE (runUntil ([&]
                           { return quits.load() > 0 || model->findTask (code)->state == TaskState::failed; },
                           60000));
    EXPECT_EQ (quits.load(), 1) << model->findTask (code)->message;
    EXPECT_EQ (runs.load(), 2);
    EXPECT_EQ (log.count ("! Installation needs the administrator's permission. Try again and confirm it."), 0);
}
} // namespace dorva
