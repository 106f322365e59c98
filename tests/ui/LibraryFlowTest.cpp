// Whole flows through the library views under Wine: the model signed in to the reference server,
// which serves the real sample installers, this build's program as the elevated runner, and a
// user who clicks the cards' and the panel's buttons with the mouse. Each step is also a gallery
// picture in both languages. The tests install into the prefix and take everything away again.

#include "LibraryScreen.h"
#include "SampleInstalls.h"
#include "ServerTestSupport.h"
#include "SignedInViews.h"
#include "TestSystem.h"

#include "base/DataFolders.h"
#include "install/InstalledScan.h"
#include "install/JobLauncher.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include <atomic>
#include <set>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using namespace dorva::test;

    const juce::String runnerProgram = fromHost (ORLVANE_RUNNER_PROGRAM).getFullPathName();

    const std::initializer_list<const char*> productsUsed { "aurora-reverb", "ember-drive", "vela-synth", "loom-studio" };

    bool hasMachineReceipt (const juce::String& code)
    {
        return platform::readRegistryString (platform::RegistryHive::localMachine, juce::String (receiptsKey) + "\\" + code, "receipt", maxReceiptBytes).has_value();
    }

    /** Whether the server has taken its held answer for the endpoint: the request it holds has
        arrived (and no later one can get it). */
    bool overrideTaken (const ServerUnderTest& server, const juce::String& endpoint)
    {
        Api control (server.apiBase());
        const auto state = control.get ("test/state");
        return state.isSuccess() && ! state.json["overrides"].hasProperty (juce::Identifier (endpoint));
    }

    class LibraryFlows : public SignedInViews<LibraryScreen>
    {
    protected:
        void SetUp() override
        {
            for (const auto* code : productsUsed)
                removeProduct (installer (code));

            places.remember();
            runnerMayStart.signal();

            for (const auto& folder : runnerWorkFolders())
                workFoldersBefore.add (folder.getFullPathName());

            ASSERT_NO_FATAL_FAILURE (signIn (options(), "flows"));
            showScreen (std::make_unique<LibraryScreen> (*model), 1240, 820);
            screen->waitForPictures();
        }

        void TearDown() override
        {
            runnerMayStart.signal();
            EXPECT_TRUE (waitFor ([&]
                                  { return model == nullptr || ! model->isJobRunning(); },
                                  120000));
            missing.reset();
            SignedInViews::TearDown();

            Api control (server.apiBase());
            for (const auto* code : productsUsed)
                control.post ("test/offer", object ({ { "product", code } }));

            for (const auto* code : productsUsed)
                removeProduct (installer (code));

            places.putBack();

            for (const auto& folder : runnerWorkFolders())
                if (! workFoldersBefore.contains (folder.getFullPathName()))
                    folder.deleteRecursively();
        }

        Dorva::Options options()
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.openInBrowser = [this] (const juce::String& address)
            {
                pagesOpened.add (address);
                return true;
            };
            // the real runner, held back while a test looks at the installing state, unless a
            // test gives the job's answer itself
            o.runJob = [this] (const std::vector<JobItem>& items, const JobProgress& progress)
            {
                StandIn answer;
                {
                    const juce::ScopedLock guard (jobsLock);
                    jobs.push_back (items);
                    answer = standIn;
                }

                ++jobsStarted;
                runnerMayStart.wait (120000);
                return answer != nullptr ? answer (items) : runJob (items, progress, runnerProgram);
            };
            return o;
        }

        using StandIn = std::function<JobResult (const std::vector<JobItem>&)>;

        /** The runner's answer for every later job, instead of running it (empty: run it). */
        void answerJobsWith (StandIn answer)
        {
            const juce::ScopedLock guard (jobsLock);
            standIn = std::move (answer);
        }

        /** Every item reported with the same code, as a runner that ran them would. */
        static StandIn everyItemEndsWith (int code)
        {
            return [code] (const std::vector<JobItem>& items)
            { return JobResult { true, std::vector<int> (items.size(), code), {} }; };
        }

        /** The items of the jobs started so far. */
        std::vector<std::vector<JobItem>> jobsSoFar()
        {
            const juce::ScopedLock guard (jobsLock);
            return jobs;
        }

        /** Where a product's verified installer is kept in the Downloads folder. */
        juce::File keptInstaller (const juce::String& code)
        {
            return localDataFolder().getChildFile ("Downloads").getChildFile (code + "_" + model->findProduct (code)->release->fileName);
        }

        bool noPartialFileOf (const juce::String& code)
        {
            const auto file = keptInstaller (code);
            return waitFor ([file]
                            { return ! file.getSiblingFile (file.getFileName() + ".part").exists(); },
                            10000);
        }

        /** Waits until no job runs and every task has ended (or failed). */
        bool allDone (int timeoutMs = 180000)
        {
            return waitFor ([&]
                            {
                                if (model->isJobRunning() || model->getBusy() > 0)
                                    return false;

                                for (const auto& [code, task] : model->getTasks())
                                    if (task.state != TaskState::failed)
                                        return false;

                                return true; },
                            timeoutMs);
        }

        bool waitForState (const juce::String& code, TaskState state, int timeoutMs = 60000)
        {
            return waitFor ([&]
                            { const auto* t = model->findTask (code); return t != nullptr && t->state == state; },
                            timeoutMs);
        }

        /** Lets the catalogue offer another release of each product (empty: the newest) and refreshes. */
        void offer (std::initializer_list<std::pair<const char*, const char*>> releases)
        {
            Api control (server.apiBase());

            for (const auto& [code, version] : releases)
            {
                auto body = object ({ { "product", code } });
                if (juce::String (version).isNotEmpty())
                    body.getDynamicObject()->setProperty ("version", version);
                const auto result = control.post ("test/offer", body);
                ASSERT_TRUE (result.isSuccess()) << result.error << " " << result.message;
            }

            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0; }));
            settle();
        }

        /** The product's card on the shown page, scrolled into view. */
        ProductCard& card (const juce::String& code)
        {
            if (auto* c = screen->cardOf (code))
                return *c;

            ADD_FAILURE() << code << " has no card on this page";
            if (missing == nullptr)
                missing = std::make_unique<ProductCard> (*model, nullptr);
            return *missing;
        }

        juce::String statusLineOf (const juce::String& code)
        {
            bool failure = false;
            return productStatusLine (*model->findProduct (code), model->findTask (code), failure);
        }

        /** Opens the product's panel with a click on its card, to the end of the slide. */
        void openPanel (const juce::String& code)
        {
            auto& c = card (code);
            const juce::Point<float> point (c.getWidth() / 2.0f, 50.0f);
            auto& host = HarnessWindow::get().getHost();
            const auto inWindow = host.getLocalPoint (&c, point).roundToInt();
            const auto* under = host.getComponentAt (inWindow);
            HarnessWindow::get().click (c, point);
            ASSERT_EQ (screen->panel.getProductCode(), code)
                << "clicked at " << inWindow.toString() << " on " << (under == nullptr ? juce::String ("nothing") : typeid (*under).name())
                << (under == &c ? " (the card)" : "") << ", card at " << host.getLocalArea (&c, c.getLocalBounds()).toString();
            screen->finishSlide();
        }

        void closePanel()
        {
            HarnessWindow::get().press (juce::KeyPress (juce::KeyPress::escapeKey));
            screen->finishSlide();
            ASSERT_FALSE (screen->panel.isVisible());
        }

        std::unique_ptr<ProductCard> missing;
        juce::WaitableEvent runnerMayStart { true };
        std::atomic<int> jobsStarted { 0 };
        juce::CriticalSection jobsLock;
        std::vector<std::vector<JobItem>> jobs;
        StandIn standIn;
        juce::StringArray pagesOpened;
        SharedInstallPlaces places;
        juce::StringArray workFoldersBefore;
    };
} // namespace

TEST_F (LibraryFlows, InstallShowsEveryStepOnTheCardUntilThePlugInIsReadyAndTheAppOpens)
{
    const juce::String plugIn = "aurora-reverb", app = "loom-studio";
    const auto plugInFile = model->findProduct (plugIn)->release->fileName;
    const auto appFile = model->findProduct (app)->release->fileName;

    // the plug-in's download answer comes late, then both files trickle, the app's slower, so
    // the plug-in waits for it; the runner is held while the cards say "Installing"
    server.overrideAnswer ("download", object ({ { "answer", "slow" }, { "ms", 1500 } }));
    server.overrideAnswer ("files/" + plugInFile, object ({ { "answer", "trickle" }, { "ms", 150 } }));
    server.overrideAnswer ("files/" + appFile, object ({ { "answer", "trickle" }, { "ms", 600 } }));
    runnerMayStart.reset();

    EXPECT_EQ (card (plugIn).getPrimaryButton().getButtonText(), "Install");
    HarnessWindow::get().click (card (plugIn).getPrimaryButton());
    ASSERT_NE (model->findTask (plugIn), nullptr);
    EXPECT_EQ (model->findTask (plugIn)->state, TaskState::preparing);
    {
        auto& primary = card (plugIn).getPrimaryButton();
        EXPECT_EQ (primary.getButtonText(), "Preparing");
        EXPECT_TRUE (primary.isBusy());
        EXPECT_FALSE (primary.isEnabled());
        EXPECT_EQ (card (plugIn).getSecondaryButton().getButtonText(), "Cancel");
        EXPECT_TRUE (screen->saveInBothLanguages ("card", "preparing"));
    }

    HarnessWindow::get().click (card (app).getPrimaryButton());
    ASSERT_NE (model->findTask (app), nullptr);

    // every percentage the plug-in's card shows, with its fill, until the download ends
    ASSERT_TRUE (waitForState (plugIn, TaskState::downloading));
    std::set<juce::String> percentages;
    bool fillMatches = true, saved = false;
    auto& plugInCard = card (plugIn);

    waitFor ([&]
             {
                 const auto* task = model->findTask (plugIn);
                 if (task == nullptr || task->state != TaskState::downloading)
                     return true;

                 auto& primary = plugInCard.getPrimaryButton();
                 const auto text = primary.getButtonText();
                 if (text.endsWith (" %"))
                 {
                     percentages.insert (text);
                     fillMatches = fillMatches && std::abs (primary.getProgress() * 100.0 - text.getIntValue()) <= 0.5 + 0.1;
                     if (! saved && text.getIntValue() > 5 && text.getIntValue() < 95)
                         saved = screen->saveInBothLanguages ("card", "downloading");
                 }
                 return false; },
             30000);

    EXPECT_GE (percentages.size(), 2u) << "the progress was shown at least twice";
    EXPECT_TRUE (fillMatches) << "the fill follows the percentage";
    EXPECT_TRUE (saved);

    // verified, it waits for the app's download
    ASSERT_TRUE (waitForState (plugIn, TaskState::waiting));
    EXPECT_EQ (model->findTask (app)->state, TaskState::downloading);
    settle();
    EXPECT_EQ (card (plugIn).getPrimaryButton().getButtonText(), "Waiting");
    EXPECT_EQ (statusLineOf (plugIn), "Waiting for the other downloads...");
    EXPECT_TRUE (screen->saveInBothLanguages ("card", "waiting"));

    ASSERT_NO_FATAL_FAILURE (openPanel (plugIn));
    EXPECT_TRUE (screen->panel.getContent().getRowsText().contains ("Now  Waiting for the other downloads...")) << screen->panel.getContent().getRowsText();
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "waiting"));
    ASSERT_NO_FATAL_FAILURE (closePanel());

    // both in one job, held at its start
    ASSERT_TRUE (waitForState (plugIn, TaskState::installing));
    ASSERT_TRUE (waitForState (app, TaskState::installing));
    settle();
    EXPECT_EQ (card (plugIn).getPrimaryButton().getButtonText(), "Installing");
    EXPECT_EQ (card (app).getPrimaryButton().getButtonText(), "Installing");
    EXPECT_FALSE (card (app).getSecondaryButton().isVisible()) << "a running job cannot be cancelled";
    EXPECT_TRUE (screen->saveInBothLanguages ("card", "installing"));

    runnerMayStart.signal();
    ASSERT_TRUE (allDone());
    settle();
    EXPECT_EQ (jobsStarted.load(), 1);
    EXPECT_TRUE (model->getTasks().empty());

    EXPECT_EQ (card (plugIn).getPrimaryButton().getButtonText(), "Ready to play");
    EXPECT_EQ (card (plugIn).getPrimaryButton().getIcon(), orlvane::ui::Icon::installed);
    EXPECT_EQ (card (app).getPrimaryButton().getButtonText(), "Open");
    EXPECT_EQ (card (app).getPrimaryButton().getIcon(), orlvane::ui::Icon::play);

    // the receipts and the installed files, as the installers left them
    for (const auto& code : { plugIn, app })
    {
        SCOPED_TRACE (code);
        EXPECT_TRUE (hasMachineReceipt (code));
        const auto* product = model->findProduct (code);
        ASSERT_TRUE (product->installed.has_value());
        EXPECT_EQ (product->installed->version, product->release->version);
        EXPECT_EQ (statusLineOf (code), "Installed " + product->release->version);
    }

    EXPECT_TRUE (juce::File (vst3Path (*model->findProduct (plugIn)->installed)).exists());
    EXPECT_TRUE (juce::File (standalonePath (*model->findProduct (app)->installed)).existsAsFile());
    screen->library.getViewport().setViewPosition (0, 0);
    EXPECT_TRUE (screen->saveInBothLanguages ("card", "installed"));

    // the panel of an installed, up-to-date plug-in: no action, the state row and Uninstall
    ASSERT_NO_FATAL_FAILURE (openPanel (plugIn));
    auto& content = screen->panel.getContent();
    EXPECT_FALSE (content.getPrimaryButton().isVisible());
    EXPECT_FLOAT_EQ (content.getStateRowY(), 436.0f);
    EXPECT_TRUE (content.getUninstallButton().isVisible());
    EXPECT_TRUE (content.getRowsText().contains ("Installed version  2.1.0")) << content.getRowsText();
    EXPECT_TRUE (content.getRowsText().contains ("VST3  " + vst3Path (*model->findProduct (plugIn)->installed))) << content.getRowsText();
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "installed"));
    ASSERT_NO_FATAL_FAILURE (closePanel());

    ASSERT_NO_FATAL_FAILURE (openPanel (app));
    EXPECT_EQ (content.getPrimaryButton().getButtonText(), "Open");
    EXPECT_TRUE (content.getRowsText().contains ("App  " + standalonePath (*model->findProduct (app)->installed))) << content.getRowsText();
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "app-installed"));
}

TEST_F (LibraryFlows, TheUpdatesPageListsOlderInstallsAndUpdateAllStartsEveryUpdate)
{
    ASSERT_NO_FATAL_FAILURE (offer ({ { "aurora-reverb", "2.0.0" }, { "loom-studio", "5.1.0" } }));
    model->install ("aurora-reverb");
    model->install ("loom-studio");
    ASSERT_TRUE (allDone());
    ASSERT_TRUE (model->getTasks().empty()) << model->getTasks().begin()->second.message;

    // the newest releases again: both installs are older now
    ASSERT_NO_FATAL_FAILURE (offer ({ { "aurora-reverb", "" }, { "loom-studio", "" } }));
    ASSERT_TRUE (hasUpdate (*model->findProduct ("aurora-reverb")));
    ASSERT_TRUE (hasUpdate (*model->findProduct ("loom-studio")));

    screen->showPage (1);
    auto& updates = screen->updates;
    juce::StringArray listed;
    for (const auto& c : updates.getCards())
        listed.add (c->getProduct().code);
    EXPECT_EQ (listed, juce::StringArray ({ "aurora-reverb", "loom-studio" })) << "in the catalogue's order";

    for (const auto& c : updates.getCards())
        EXPECT_EQ (c->getPrimaryButton().getButtonText(), "Update");

    EXPECT_EQ (statusLineOf ("aurora-reverb"), juce::String::fromUTF8 ("Installed 2.0.0 \xc2\xb7 update 2.1.0 available"));
    ASSERT_TRUE (updates.getUpdateAllButton().isVisible());
    EXPECT_EQ (updates.getUpdateAllButton().getBounds().getRight(), 1240 - 40);
    EXPECT_EQ (updates.getRefreshButton().getRight(), updates.getUpdateAllButton().getX() - 10);
    EXPECT_TRUE (screen->saveInBothLanguages ("updates", "two"));

    runnerMayStart.reset();
    HarnessWindow::get().click (updates.getUpdateAllButton());
    EXPECT_NE (model->findTask ("aurora-reverb"), nullptr);
    EXPECT_NE (model->findTask ("loom-studio"), nullptr);

    // while their job runs, both stay on the page
    ASSERT_TRUE (waitForState ("aurora-reverb", TaskState::installing));
    ASSERT_TRUE (waitForState ("loom-studio", TaskState::installing));
    settle();
    EXPECT_EQ ((int) updates.getCards().size(), 2);
    EXPECT_TRUE (screen->saveInBothLanguages ("updates", "installing"));

    runnerMayStart.signal();
    ASSERT_TRUE (allDone());
    settle();
    EXPECT_TRUE (model->getTasks().empty());
    EXPECT_EQ (model->findProduct ("aurora-reverb")->installed->version, "2.1.0");
    EXPECT_EQ (model->findProduct ("loom-studio")->installed->version, "5.2.0");
    EXPECT_TRUE (updates.getCards().empty());
    EXPECT_FALSE (updates.getUpdateAllButton().isVisible());
    EXPECT_TRUE (screen->saveInBothLanguages ("updates", "done"));
}

TEST_F (LibraryFlows, UninstallInThePanelRemovesTheProductAndItsCardOffersInstallAgain)
{
    const juce::String code = "vela-synth";
    model->install (code);
    ASSERT_TRUE (allDone());
    ASSERT_TRUE (hasMachineReceipt (code));
    settle();
    EXPECT_EQ (card (code).getPrimaryButton().getButtonText(), "Ready to play");

    ASSERT_NO_FATAL_FAILURE (openPanel (code));
    auto& content = screen->panel.getContent();
    ASSERT_TRUE (content.getUninstallButton().isVisible());

    runnerMayStart.reset();
    HarnessWindow::get().click (content.getUninstallButton());
    ASSERT_NE (model->findTask (code), nullptr);
    EXPECT_TRUE (model->findTask (code)->uninstall);
    ASSERT_TRUE (waitForState (code, TaskState::uninstalling));
    settle();
    EXPECT_TRUE (content.getPrimaryButton().isVisible()) << "busy";
    EXPECT_EQ (content.getPrimaryButton().getButtonText(), "Removing");
    EXPECT_FALSE (content.getUninstallButton().isVisible());
    EXPECT_TRUE (content.getRowsText().contains ("Now  Uninstalling...")) << content.getRowsText();
    EXPECT_TRUE (screen->updates.getCards().empty()) << "an uninstall does not put it on the Updates page";
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "removing"));

    runnerMayStart.signal();
    // the model's timer confirms it once the rescan no longer finds it
    ASSERT_TRUE (waitFor ([&]
                          { return model->findTask (code) == nullptr; },
                          60000));
    settle();
    EXPECT_FALSE (hasMachineReceipt (code));
    EXPECT_FALSE (model->findProduct (code)->installed.has_value());
    EXPECT_EQ (content.getPrimaryButton().getButtonText(), "Install");
    EXPECT_FALSE (content.getUninstallButton().isVisible());
    ASSERT_NO_FATAL_FAILURE (closePanel());
    EXPECT_EQ (card (code).getPrimaryButton().getButtonText(), "Install");
}

TEST_F (LibraryFlows, ARefusedDownloadShowsTryAgainOnTheCardAndInThePanelAndTryAgainStartsItAgain)
{
    const juce::String code = "ember-drive";
    const juce::String refusal = "Your account does not include Ember Drive.";
    server.overrideAnswer ("download", object ({ { "answer", "status" }, { "status", 403 }, { "error", "not_entitled" }, { "message", refusal } }));

    HarnessWindow::get().click (card (code).getPrimaryButton());
    ASSERT_TRUE (waitForState (code, TaskState::failed));
    settle();

    auto& primary = card (code).getPrimaryButton();
    EXPECT_EQ (primary.getButtonText(), "Try again");
    EXPECT_EQ (primary.getIcon(), orlvane::ui::Icon::refresh);
    EXPECT_TRUE (primary.isEnabled());
    EXPECT_EQ (statusLineOf (code), refusal);
    EXPECT_TRUE (screen->saveInBothLanguages ("card", "failed"));

    ASSERT_NO_FATAL_FAILURE (openPanel (code));
    auto& content = screen->panel.getContent();
    EXPECT_EQ (content.getPrimaryButton().getButtonText(), "Try again");
    EXPECT_FALSE (content.getUninstallButton().isVisible()) << "not installed";
    EXPECT_TRUE (content.getRowsText().contains ("Now  " + refusal)) << content.getRowsText();
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "failed"));

    // the server lets it through this time
    HarnessWindow::get().click (content.getPrimaryButton());
    ASSERT_NE (model->findTask (code), nullptr);
    EXPECT_NE (model->findTask (code)->state, TaskState::failed) << "started again";
    ASSERT_TRUE (allDone());
    settle();
    EXPECT_EQ (model->findTask (code), nullptr);
    EXPECT_TRUE (hasMachineReceipt (code));
    EXPECT_FALSE (content.getPrimaryButton().isVisible()) << "installed and up to date";
    EXPECT_TRUE (content.getUninstallButton().isVisible());
}
TEST_F (LibraryFlows, CancelOnTheCardOrInThePanelEndsTheDownloadAndTheWaitingProductGoesIntoAJob)
{
    const juce::String waiting = "ember-drive", cancelled = "vela-synth";
    answerJobsWith (everyItemEndsWith (0));

    struct Case
    {
        const char* what;
        bool inPanel;
        TaskState cancelledIn;
    };

    const Case cases[] = {
        { "the card, preparing", false, TaskState::preparing },
        { "the card, downloading", false, TaskState::downloading },
        { "the panel, preparing", true, TaskState::preparing },
        { "the panel, downloading", true, TaskState::downloading },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto jobsBefore = jobsStarted.load();

        // the cancelled product is held where the user cancels it: its answer, or its file
        if (c.cancelledIn == TaskState::preparing)
            server.overrideAnswer ("download", object ({ { "answer", "slow" }, { "ms", 8000 } }));
        else
            server.overrideAnswer ("files/" + model->findProduct (cancelled)->release->fileName, object ({ { "answer", "trickle" }, { "ms", 800 } }));

        HarnessWindow::get().click (card (cancelled).getPrimaryButton());
        ASSERT_TRUE (waitForState (cancelled, c.cancelledIn));
        ASSERT_TRUE (waitFor ([&]
                              { return overrideTaken (server, c.cancelledIn == TaskState::preparing ? juce::String ("download") : "files/" + model->findProduct (cancelled)->release->fileName); }))
            << "the held answer is the cancelled product's";
        HarnessWindow::get().click (card (waiting).getPrimaryButton());
        ASSERT_TRUE (waitForState (waiting, TaskState::waiting));
        settle (300);
        ASSERT_EQ (jobsStarted.load(), jobsBefore) << "the job waits for the other download";

        if (c.inPanel)
        {
            ASSERT_NO_FATAL_FAILURE (openPanel (cancelled));
            auto& cancel = screen->panel.getContent().getSecondaryButton();
            ASSERT_TRUE (cancel.isVisible());
            ASSERT_EQ (cancel.getButtonText(), "Cancel");
            HarnessWindow::get().click (cancel);
        }
        else
        {
            auto& cancel = card (cancelled).getSecondaryButton();
            ASSERT_TRUE (cancel.isVisible());
            ASSERT_EQ (cancel.getButtonText(), "Cancel");
            HarnessWindow::get().click (cancel);
        }

        EXPECT_EQ (model->findTask (cancelled), nullptr) << "the task goes";
        EXPECT_TRUE (waitFor ([&]
                              { return jobsStarted.load() == jobsBefore + 1; },
                              10000))
            << "the waiting product's job starts with nothing more done";
        ASSERT_TRUE (allDone());
        ASSERT_FALSE (jobsSoFar().empty());
        ASSERT_EQ (jobsSoFar().back().size(), 1u);
        EXPECT_EQ (jobsSoFar().back()[0].product, waiting);
        EXPECT_EQ (model->findTask (waiting), nullptr);
        EXPECT_TRUE (noPartialFileOf (cancelled));
        settle();

        if (c.inPanel)
        {
            EXPECT_EQ (screen->panel.getContent().getPrimaryButton().getButtonText(), "Install");
            ASSERT_NO_FATAL_FAILURE (closePanel());
        }

        EXPECT_EQ (card (cancelled).getPrimaryButton().getButtonText(), "Install");
        server.clearOverrides();
        // the stand-in installed nothing: the next round starts from the same cards
        keptInstaller (waiting).deleteFile();
    }
}

TEST_F (LibraryFlows, CancelOnAWaitingProductKeepsItsInstallerAndNoJobTakesIt)
{
    const juce::String waiting = "ember-drive", downloading = "vela-synth";
    answerJobsWith (everyItemEndsWith (0));

    /** Clicks the product's Cancel on its card, or in its panel (left open). */
    const auto cancelIn = [&] (bool inPanel, const juce::String& code)
    {
        if (inPanel)
        {
            ASSERT_NO_FATAL_FAILURE (openPanel (code));
        }

        auto& cancel = inPanel ? screen->panel.getContent().getSecondaryButton() : card (code).getSecondaryButton();
        ASSERT_TRUE (cancel.isVisible());
        ASSERT_EQ (cancel.getButtonText(), "Cancel");
        HarnessWindow::get().click (cancel);
    };

    for (const auto waitingInPanel : { false, true })
    {
        SCOPED_TRACE (waitingInPanel ? "the waiting one in the panel" : "the waiting one on its card");
        server.overrideAnswer ("files/" + model->findProduct (downloading)->release->fileName, object ({ { "answer", "trickle" }, { "ms", 800 } }));

        HarnessWindow::get().click (card (downloading).getPrimaryButton());
        ASSERT_TRUE (waitForState (downloading, TaskState::downloading));
        HarnessWindow::get().click (card (waiting).getPrimaryButton());
        ASSERT_TRUE (waitForState (waiting, TaskState::waiting));
        settle();

        ASSERT_NO_FATAL_FAILURE (cancelIn (waitingInPanel, waiting));
        EXPECT_EQ (model->findTask (waiting), nullptr);
        EXPECT_TRUE (keptInstaller (waiting).existsAsFile()) << "the verified installer stays for a later install";

        if (waitingInPanel)
        {
            ASSERT_NO_FATAL_FAILURE (closePanel());
        }

        // then the download, the other way: nothing is left to install, so no job starts
        ASSERT_NO_FATAL_FAILURE (cancelIn (! waitingInPanel, downloading));
        EXPECT_EQ (model->findTask (downloading), nullptr);

        if (! waitingInPanel)
        {
            ASSERT_NO_FATAL_FAILURE (closePanel());
        }

        settle (500);
        EXPECT_EQ (jobsStarted.load(), 0);
        EXPECT_TRUE (noPartialFileOf (downloading));
        keptInstaller (waiting).deleteFile();
        server.clearOverrides();
    }
}

TEST_F (LibraryFlows, TryAgainAfterAFailedUninstallUninstallsAndNeverDownloads)
{
    const juce::String code = "vela-synth";
    model->install (code);
    ASSERT_TRUE (allDone());
    ASSERT_TRUE (hasMachineReceipt (code));
    ASSERT_FALSE (keptInstaller (code).exists()) << "installers are not kept";
    settle();

    // the uninstaller fails once
    answerJobsWith (everyItemEndsWith (1603));
    ASSERT_NO_FATAL_FAILURE (openPanel (code));
    auto& content = screen->panel.getContent();
    HarnessWindow::get().click (content.getUninstallButton());
    ASSERT_TRUE (waitForState (code, TaskState::failed));
    settle();
    EXPECT_EQ (model->findTask (code)->message, "The installer stopped with an error (code 1603).");
    EXPECT_EQ (content.getPrimaryButton().getButtonText(), "Try again");
    EXPECT_TRUE (content.getUninstallButton().isVisible()) << "still installed";
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "uninstall-failed"));
    ASSERT_NO_FATAL_FAILURE (closePanel());

    // Try again on the card: an uninstall again, through the real runner
    answerJobsWith (nullptr);
    const auto jobsBefore = jobsSoFar().size();
    ASSERT_EQ (card (code).getPrimaryButton().getButtonText(), "Try again");
    HarnessWindow::get().click (card (code).getPrimaryButton());
    const auto* task = model->findTask (code);
    ASSERT_NE (task, nullptr);
    EXPECT_TRUE (task->uninstall);
    EXPECT_NE (task->state, TaskState::preparing) << "no download is asked for";

    ASSERT_TRUE (waitFor ([&]
                          { return model->findTask (code) == nullptr; },
                          60000));
    EXPECT_FALSE (hasMachineReceipt (code));
    const auto all = jobsSoFar();
    ASSERT_EQ (all.size(), jobsBefore + 1);
    ASSERT_EQ (all.back().size(), 1u);
    EXPECT_TRUE (all.back()[0].uninstall);
    EXPECT_FALSE (keptInstaller (code).exists()) << "nothing was downloaded";
}

TEST_F (LibraryFlows, TheUpdatesPageCountsAndOffersOnlyWhatUpdateAllStartsAndAFailedUpdateOffersUninstall)
{
    const juce::String refusal = "Your account does not include this release.";
    const auto refuseDownloads = [&]
    { server.overrideAnswer ("download", object ({ { "answer", "status" }, { "status", 403 }, { "error", "not_entitled" }, { "message", refusal } })); };

    // an install that failed for a product that is not installed: on the page with its own
    // "Try again", but nothing for "Update all"
    refuseDownloads();
    HarnessWindow::get().click (card ("ember-drive").getPrimaryButton());
    ASSERT_TRUE (waitForState ("ember-drive", TaskState::failed));
    screen->showPage (1);
    auto& updates = screen->updates;
    EXPECT_NE (screen->cardOf ("ember-drive"), nullptr);
    EXPECT_EQ (card ("ember-drive").getPrimaryButton().getButtonText(), "Try again");
    EXPECT_EQ (updates.getReadyUpdateCount(), 0) << "\"Everything is up to date.\"";
    EXPECT_FALSE (updates.getUpdateAllButton().isVisible()) << "it would start nothing";
    EXPECT_TRUE (screen->saveInBothLanguages ("updates", "failed-install"));

    // an installed product whose update failed: counted, and "Update all" starts it again
    screen->showPage (0);
    ASSERT_NO_FATAL_FAILURE (offer ({ { "aurora-reverb", "2.0.0" } }));
    model->install ("aurora-reverb");
    ASSERT_TRUE (allDone());
    ASSERT_NO_FATAL_FAILURE (offer ({ { "aurora-reverb", "" } }));
    ASSERT_TRUE (hasUpdate (*model->findProduct ("aurora-reverb")));
    refuseDownloads();
    HarnessWindow::get().click (card ("aurora-reverb").getPrimaryButton());
    ASSERT_TRUE (waitForState ("aurora-reverb", TaskState::failed));

    screen->showPage (1);
    EXPECT_EQ (updates.getReadyUpdateCount(), 1);
    ASSERT_TRUE (updates.getUpdateAllButton().isVisible());

    ASSERT_NO_FATAL_FAILURE (openPanel ("aurora-reverb"));
    auto& content = screen->panel.getContent();
    EXPECT_EQ (content.getPrimaryButton().getButtonText(), "Try again");
    EXPECT_TRUE (content.getUninstallButton().isVisible()) << "the failed update leaves it installed";
    EXPECT_TRUE (content.getRowsText().contains ("Now  " + refusal)) << content.getRowsText();
    EXPECT_TRUE (screen->saveInBothLanguages ("panel", "update-failed"));
    ASSERT_NO_FATAL_FAILURE (closePanel());

    HarnessWindow::get().click (updates.getUpdateAllButton());
    ASSERT_NE (model->findTask ("aurora-reverb"), nullptr);
    EXPECT_NE (model->findTask ("aurora-reverb")->state, TaskState::failed) << "started again";
    EXPECT_EQ (model->findTask ("ember-drive")->state, TaskState::failed) << "a failed install is its own card's";
    ASSERT_TRUE (allDone());
    EXPECT_EQ (model->findProduct ("aurora-reverb")->installed->version, model->findProduct ("aurora-reverb")->release->version);
    EXPECT_EQ (updates.getReadyUpdateCount(), 0);
}

TEST_F (LibraryFlows, OpenStartsTheAppAndProductPageOpensTheProductsPageFromCardAndPanel)
{
    namespace sample = orlvane::sample::testing;
    const juce::String app = "loom-studio";
    model->install (app);
    ASSERT_TRUE (allDone());
    settle();
    const auto path = standalonePath (*model->findProduct (app)->installed);
    ASSERT_TRUE (juce::File (path).existsAsFile());

    const auto startsTheApp = [&] (const std::function<void()>& click)
    {
        for (auto id : sample::processesRunning (path.toWideCharPointer()))
            sample::endProcess (id);

        click();
        const auto started = waitFor ([&]
                                      { return ! sample::processesRunning (path.toWideCharPointer()).empty(); },
                                      10000);

        for (auto id : sample::processesRunning (path.toWideCharPointer()))
            sample::endProcess (id);

        return started;
    };

    EXPECT_TRUE (startsTheApp ([&]
                               {
                                   ASSERT_EQ (card (app).getPrimaryButton().getButtonText(), "Open");
                                   HarnessWindow::get().click (card (app).getPrimaryButton()); }))
        << "from the card";

    ASSERT_NO_FATAL_FAILURE (openPanel (app));
    auto& content = screen->panel.getContent();
    EXPECT_TRUE (startsTheApp ([&]
                               {
                                   ASSERT_EQ (content.getPrimaryButton().getButtonText(), "Open");
                                   HarnessWindow::get().click (content.getPrimaryButton()); }))
        << "from the panel";

    // the product's page from the panel's link, and a coming-soon card's only button
    ASSERT_TRUE (content.getProductPageButton().isVisible());
    HarnessWindow::get().click (content.getProductPageButton());
    ASSERT_EQ (pagesOpened.size(), 1);
    EXPECT_EQ (pagesOpened[0], model->findProduct (app)->url);
    ASSERT_NO_FATAL_FAILURE (closePanel());

    const juce::String comingSoon = "meridian-eq";
    ASSERT_EQ (model->findProduct (comingSoon)->status, "coming-soon");
    ASSERT_TRUE (model->findProduct (comingSoon)->url.isNotEmpty());
    auto& pageButton = card (comingSoon).getPrimaryButton();
    ASSERT_EQ (pageButton.getButtonText(), "Product page");
    HarnessWindow::get().click (pageButton);
    ASSERT_EQ (pagesOpened.size(), 2);
    EXPECT_EQ (pagesOpened[1], model->findProduct (comingSoon)->url);
    EXPECT_EQ (model->findTask (comingSoon), nullptr) << "nothing is installed";
}

TEST_F (LibraryFlows, TheCardsBadgesFollowTheProduct)
{
    const juce::String code = "aurora-reverb";
    EXPECT_EQ (card ("meridian-eq").getBadges(), juce::StringArray { "Coming soon" });
    EXPECT_TRUE (card (code).getBadges().isEmpty()) << "not installed";

    ASSERT_NO_FATAL_FAILURE (offer ({ { "aurora-reverb", "2.0.0" } }));
    model->install (code);
    ASSERT_TRUE (allDone());
    settle();
    EXPECT_TRUE (card (code).getBadges().isEmpty()) << "installed and up to date";

    ASSERT_NO_FATAL_FAILURE (offer ({ { "aurora-reverb", "" } }));
    EXPECT_EQ (card (code).getBadges(), juce::StringArray { "Update" });
    screen->library.getViewport().setViewPosition (0, 0);
    EXPECT_TRUE (screen->saveInBothLanguages ("card", "update-badge"));

    // not while a task of it is under way
    runnerMayStart.reset();
    HarnessWindow::get().click (card (code).getPrimaryButton());
    ASSERT_NE (model->findTask (code), nullptr);
    settle();
    EXPECT_TRUE (card (code).getBadges().isEmpty());
    runnerMayStart.signal();
    ASSERT_TRUE (allDone());
    settle();
    EXPECT_TRUE (card (code).getBadges().isEmpty()) << "updated";
}

} // namespace dorva::ui
