// The settings page in a real window over the real model, signed in to the reference server:
// real clicks change the real settings.json, the current user's Run value and the folders of
// the Wine prefix; the layout rules as a table over the children's bounds; and the gallery.

#include "DesktopCapture.h"
#include "RegistryValueGuard.h"
#include "ServerTestSupport.h"
#include "SignedInViews.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/ProgramConstants.h"
#include "platform/ExecutablePath.h"
#include "platform/Registry.h"
#include "ui/SettingsView.h"
#include "ui/Toasts.h"

#include <gtest/gtest.h>

#include <atomic>

namespace dorva::ui
{
namespace
{
    using namespace test;
    using dorva::test::ServerUnderTest;
    using platform::RegistryHive;

    const ServerUnderTest server { juce::File (ORLVANE_UI_SERVER_STATE) };

    const juce::String runKey ("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const juce::String programCode ("orlvane-audio-manager");

    /** What settings.json holds now. */
    Settings settingsOnDisk()
    {
        return parseSettings (settingsFile().loadFileAsString());
    }

    /** Lets the catalogue offer one of the program's releases (empty: the newest). */
    void offerProgram (const juce::String& version)
    {
        Api control (server.apiBase());
        const auto result = control.post ("test/offer", dorva::test::object ({ { "product", programCode }, { "version", version } }));
        ASSERT_TRUE (result.isSuccess()) << result.error << " " << result.message;
    }

    /** The page with the toasts above it, as the main component stacks them. */
    struct Screen : public juce::Component
    {
        explicit Screen (Dorva& model)
            : settings (model)
            , toasts (model)
        {
            addAndMakeVisible (settings);
            addAndMakeVisible (toasts);
        }

        void resized() override
        {
            settings.setBounds (getLocalBounds());
            toasts.setBounds (getLocalBounds());
        }

        SettingsView settings;
        Toasts toasts;
    };

    /** The page's width in the program's window of 1100: the sidebar takes 248. */
    constexpr int pageWidth = 852, pageHeight = 720;

    class SettingsViewTest : public SignedInViews<Screen>
    {
    protected:
        void SetUp() override
        {
            // the program's own version: nothing newer is offered until a test says so
            ASSERT_NO_FATAL_FAILURE (offerProgram (programVersion));
            ASSERT_NO_FATAL_FAILURE (signIn (options(), "settings"));

            auto made = std::make_unique<Screen> (*model);
            made->settings.chooserAnswer = [this] (const SettingsView::FolderRequest& request)
            {
                requests.push_back (request);
                return answer;
            };
            showScreen (std::move (made), pageWidth, pageHeight);
        }

        void TearDown() override
        {
            // a self-update or install still on its way ends before the model goes
            SignedInViews::TearDown();

            Api control (server.apiBase());
            control.post ("test/offer", dorva::test::object ({ { "product", programCode } }));
        }

        Dorva::Options options()
        {
            Dorva::Options o;
            o.apiBaseAddress = server.apiBase();
            o.openInBrowser = [this] (const juce::String& address)
            {
                opened.add (address);
                return true;
            };
            o.quit = [this]
            { ++quits; };
            // a runner that reports every item done, so that no installer touches the prefix
            o.runJob = [this] (const std::vector<JobItem>& items, const JobProgress&)
            {
                const juce::ScopedLock guard (jobsLock);
                jobs.push_back (items);
                JobResult result;
                result.started = ! items.empty() && ! items.front().selfUpdate;
                result.codes.assign (items.size(), result.started ? 0 : -1);
                result.error = result.started ? juce::String() : "declined";
                return result;
            };
            return o;
        }

        SettingsView& view() { return screen->settings; }
        SettingsView::Content& page() { return view().getContent(); }

        /** Clicks a control of the page, through the window (scrolled into view first). */
        void click (juce::Component& control, std::optional<juce::Point<float>> local = {})
        {
            auto& viewport = view().getViewport();
            const auto top = control.getY() - viewport.getViewPositionY();

            if (top < 0 || top + control.getHeight() > viewport.getViewHeight())
                viewport.setViewPosition (0, juce::jmax (0, control.getY() - 40));

            settle();
            HarnessWindow::get().click (control, local);
        }

        /** Clicks option i of the language control. */
        void chooseLanguage (int index)
        {
            auto& language = page().language;
            click (language, juce::Point<float> (((float) index + 0.5f) * (float) language.getWidth() / 3.0f, (float) language.getHeight() * 0.5f));
        }

        /** Answers the next folder chooser with the folder and clicks the row's "Change...". */
        void chooseFolder (bool vst3, const juce::File& folder)
        {
            answer = folder;
            click (vst3 ? page().changeVst3 : page().changeOrlvane);
            settle();
        }

        std::vector<JobItem> lastJob()
        {
            const juce::ScopedLock guard (jobsLock);
            return jobs.empty() ? std::vector<JobItem>() : jobs.back();
        }

        /** A folder of this test's own on the prefix's C: drive. */
        static juce::File scratch (const juce::String& name)
        {
            // beside the test's own data folders, which the test main removes
            const auto folder = vendorRoamingFolder().getParentDirectory().getParentDirectory().getChildFile ("scratch").getChildFile (name);
            folder.createDirectory();
            return folder;
        }

        juce::File answer;
        std::vector<SettingsView::FolderRequest> requests;
        juce::StringArray opened;
        std::atomic<int> quits { 0 };
        juce::CriticalSection jobsLock;
        std::vector<std::vector<JobItem>> jobs;
    };
} // namespace

//==============================================================================
TEST_F (SettingsViewTest, PolishRelabelsThePageAtOnceIsSavedAndBringsTheCatalogueInPolish)
{
    const auto* reverb = model->findProduct ("aurora-reverb");
    ASSERT_NE (reverb, nullptr);
    ASSERT_EQ (reverb->kind, "Algorithmic reverb");
    EXPECT_EQ (page().changeOrlvane.getButtonText(), "Change...");

    chooseLanguage (2);
    EXPECT_EQ (model->getSettings().language, "pl");
    EXPECT_EQ (currentLanguage(), "pl");
    EXPECT_EQ (settingsOnDisk().language, "pl") << "written to settings.json";

    settle();
    EXPECT_EQ (page().language.selected, 2);
    EXPECT_EQ (page().language.options[0], juce::String (juce::CharPointer_UTF8 ("Automatycznie")));
    EXPECT_EQ (page().changeOrlvane.getButtonText(), juce::String (juce::CharPointer_UTF8 ("Zmie\xc5\x84...")));
    EXPECT_EQ (page().checkForUpdates.getButtonText(), juce::String (juce::CharPointer_UTF8 ("Sprawd\xc5\xba aktualizacje")));

    // the refresh asked for the catalogue with lang=pl: the server's Polish texts arrived
    ASSERT_TRUE (waitFor ([&]
                          {
                              const auto* p = model->findProduct ("aurora-reverb");
                              return p != nullptr && p->kind == juce::String (juce::CharPointer_UTF8 ("Pog\xc5\x82os algorytmiczny")); }))
        << model->findProduct ("aurora-reverb")->kind;

    // "Automatic" follows the system, whose language here is English
    chooseLanguage (0);
    EXPECT_EQ (settingsOnDisk().language, "auto");
    EXPECT_EQ (currentLanguage(), "en");
    settle();
    EXPECT_EQ (page().changeOrlvane.getButtonText(), "Change...");
    ASSERT_TRUE (waitFor ([&]
                          { return model->findProduct ("aurora-reverb")->kind == "Algorithmic reverb"; }));
}

TEST_F (SettingsViewTest, TheLanguageControlShowsTheStoredSetting)
{
    const struct
    {
        const char* stored;
        int selected;
    } cases[] = { { "auto", 0 }, { "en", 1 }, { "pl", 2 }, { "de", 0 }, { "PL", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        ASSERT_TRUE (replaceFileContent (settingsFile(), "{\"language\": \"" + juce::String (c.stored) + "\"}"));

        // a model started over that file, as the program would be
        Dorva::Options offline;
        offline.apiBaseAddress = "https://localhost:9/api/dorva/v1";
        Dorva started (offline);
        SettingsView shown (started);
        EXPECT_EQ (shown.getContent().language.selected, c.selected);
        setLanguage ("en");
    }
}

TEST_F (SettingsViewTest, StartWithTheSystemWritesAndRemovesTheRunValue)
{
    const dorva::test::RegistryValueGuard guard (RegistryHive::currentUser, runKey, applicationName);
    const auto expected = "\"" + platform::executablePath() + "\" --background";
    const auto runValue = []
    { return platform::readRegistryString (RegistryHive::currentUser, runKey, applicationName, 65536); };

    // on by default, as settings.json is missing
    ASSERT_TRUE (page().startWithSystem.getToggleState());

    for (const auto on : { false, true, false })
    {
        SCOPED_TRACE (on);
        click (page().startWithSystem);
        EXPECT_EQ (page().startWithSystem.getToggleState(), on);
        EXPECT_EQ (model->getSettings().launchAtLogin, on);
        EXPECT_EQ (settingsOnDisk().launchAtLogin, on);
        EXPECT_EQ (runValue(), on ? std::optional<juce::String> (expected) : std::nullopt);
    }
}

TEST_F (SettingsViewTest, KeepInstallersKeepsOrDeletesTheVerifiedInstallerAfterTheNextInstall)
{
    const juce::String code ("aurora-reverb");

    for (const auto keep : { true, false })
    {
        SCOPED_TRACE (keep);

        if (page().keepInstallers.getToggleState() != keep)
            click (page().keepInstallers);

        ASSERT_EQ (model->getSettings().keepInstallers, keep);
        EXPECT_EQ (settingsOnDisk().keepInstallers, keep);

        const auto jobsBefore = [&]
        { const juce::ScopedLock guard (jobsLock); return jobs.size(); }();
        model->install (code);
        ASSERT_TRUE (waitFor ([&]
                              { return model->findTask (code) == nullptr && ! model->isJobRunning(); },
                              60000));

        const auto job = lastJob();
        ASSERT_EQ (job.size(), 1u);
        ASSERT_GT ([&]
                   { const juce::ScopedLock guard (jobsLock); return jobs.size(); }(),
                   jobsBefore);
        const juce::File installer (job[0].file);
        EXPECT_TRUE (installer.isAChildOf (localDataFolder().getChildFile ("Downloads"))) << installer.getFullPathName();
        EXPECT_EQ (installer.existsAsFile(), keep) << installer.getFullPathName();
    }
}

TEST_F (SettingsViewTest, AChosenVendorFolderGetsItsOwnChildFolderAndTheDefaultOneIsStoredEmpty)
{
    const auto data = scratch ("Data");
    const auto named = scratch ("Other").getChildFile ("orlvane AUDIO");
    const auto drive = defaultOrlvaneFolder().getParentDirectory();
    const auto defaultExisted = defaultOrlvaneFolder().isDirectory();

    const struct
    {
        const char* what;
        juce::File chosen, stored;
    } cases[] = {
        { "a folder gets the child", data, data.getChildFile ("Orlvane Audio") },
        { "a folder of that name is taken itself", named, named },
        { "the default folder is stored empty", drive, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        requests.clear();
        chooseFolder (false, c.chosen);

        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].title, "Orlvane Audio folder");

        const auto target = c.stored == juce::File() ? defaultOrlvaneFolder() : c.stored;
        const auto storedText = c.stored == juce::File() ? juce::String() : c.stored.getFullPathName();
        EXPECT_EQ (model->getSettings().orlvaneFolder, storedText);
        EXPECT_EQ (settingsOnDisk().orlvaneFolder, storedText);
        EXPECT_TRUE (target.isDirectory());
        EXPECT_FALSE (target.getChildFile (".dorva-write-test").exists()) << "the test file is removed";
        EXPECT_EQ (page().orlvaneDefault.isVisible(), c.stored != juce::File());
        EXPECT_TRUE (model->getNotices().empty());
    }

    // the next chooser starts in the folder now in use; "Default" goes back to it
    requests.clear();
    chooseFolder (false, {});
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].startFolder, defaultOrlvaneFolder());

    chooseFolder (false, data);
    click (page().orlvaneDefault);
    EXPECT_TRUE (settingsOnDisk().orlvaneFolder.isEmpty());
    EXPECT_FALSE (page().orlvaneDefault.isVisible());

    if (! defaultExisted && defaultOrlvaneFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        defaultOrlvaneFolder().deleteFile();
}

TEST_F (SettingsViewTest, AFolderThatCannotBeWrittenGivesTheErrorNoticeAndKeepsTheSetting)
{
    const auto before = scratch ("Before");
    chooseFolder (false, before);
    const auto kept = before.getChildFile ("Orlvane Audio").getFullPathName();
    ASSERT_EQ (settingsOnDisk().orlvaneFolder, kept);

    // Wine lets its user write anywhere and has no read-only media: what cannot be written here
    // is a file where the folder would go, and a folder where the test file would go
    const auto blocked = scratch ("Blocked");
    ASSERT_TRUE (blocked.getChildFile ("Orlvane Audio").replaceWithText ("not a folder"));
    const auto probeBlocked = scratch ("ProbeBlocked");
    ASSERT_TRUE (probeBlocked.getChildFile ("Orlvane Audio\\.dorva-write-test").createDirectory());

    for (const auto& chosen : { blocked, probeBlocked })
    {
        SCOPED_TRACE (chosen.getFullPathName());
        const auto settingsText = settingsFile().loadFileAsString();
        chooseFolder (false, chosen);

        ASSERT_FALSE (model->getNotices().empty());
        const auto& notice = model->getNotices().back();
        EXPECT_TRUE (notice.isError);
        EXPECT_EQ (notice.text, "Cannot write to " + chosen.getChildFile ("Orlvane Audio").getFullPathName() + ". Choose another folder.");
        EXPECT_EQ (model->getSettings().orlvaneFolder, kept);
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsText) << "nothing saved";
        EXPECT_TRUE (page().orlvaneDefault.isVisible());
    }

    const auto cancelled = settingsFile().loadFileAsString();
    chooseFolder (false, {});
    EXPECT_EQ (settingsFile().loadFileAsString(), cancelled) << "a cancelled choice changes nothing";
}

TEST_F (SettingsViewTest, TheStandardVst3FolderIsStoredEmptyAndAnyOtherIsAWarning)
{
    const auto other = scratch ("Plug-ins VST3");
    const auto standardInOtherCase = juce::File (defaultVst3Folder().getFullPathName().toUpperCase());

    ASSERT_FALSE (page().vst3Standard.isVisible());

    chooseFolder (true, other);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "VST3 plug-in folder");
    EXPECT_EQ (settingsOnDisk().vst3Folder, other.getFullPathName()) << "no child folder, no write test";
    EXPECT_FALSE (isStandardVst3 (model->getSettings()));
    EXPECT_TRUE (page().vst3Standard.isVisible());

    chooseFolder (true, standardInOtherCase);
    EXPECT_TRUE (settingsOnDisk().vst3Folder.isEmpty());
    EXPECT_FALSE (page().vst3Standard.isVisible());

    // and "Standard" goes back to it
    chooseFolder (true, other);
    ASSERT_TRUE (page().vst3Standard.isVisible());
    click (page().vst3Standard);
    EXPECT_TRUE (settingsOnDisk().vst3Folder.isEmpty());
    EXPECT_FALSE (page().vst3Standard.isVisible());

    // the folders chosen here are what an install hands the runner
    chooseFolder (true, other);
    chooseFolder (false, scratch ("Sounds"));
    model->install ("ember-drive");
    ASSERT_TRUE (waitFor ([&]
                          { return model->findTask ("ember-drive") == nullptr && ! model->isJobRunning(); },
                          60000));
    const auto job = lastJob();
    ASSERT_EQ (job.size(), 1u);
    EXPECT_EQ (job[0].vst3Folder, other.getFullPathName());
    EXPECT_FALSE (job[0].standardVst3);
    EXPECT_EQ (job[0].orlvaneFolder, scratch ("Sounds").getChildFile ("Orlvane Audio").getFullPathName());
}

TEST_F (SettingsViewTest, UpdateToAppearsWhenANewerProgramIsOfferedAndAClickStartsIt)
{
    EXPECT_FALSE (page().updateProgram.isVisible());

    ASSERT_NO_FATAL_FAILURE (offerProgram ({}));
    click (page().checkForUpdates);
    ASSERT_TRUE (waitFor ([&]
                          { return model->getBusy() == 0 && model->getLatestDorvaVersion().isNotEmpty(); }));
    settle();

    const auto latest = model->getLatestDorvaVersion();
    ASSERT_TRUE (page().updateProgram.isVisible());
    EXPECT_EQ (page().updateProgram.getButtonText(), "Update to " + latest);

    click (page().updateProgram);
    const auto* task = model->findTask (programCode);
    ASSERT_NE (task, nullptr) << "the click started the program's update";
    EXPECT_TRUE (task->selfUpdate);

    // the stand-in runner declines it, so the program does not quit
    ASSERT_TRUE (waitFor ([&]
                          { return model->findTask (programCode)->state == TaskState::failed; },
                          60000));
    EXPECT_EQ (quits.load(), 0);
    EXPECT_EQ (model->findTask (programCode)->version, latest);
}

TEST_F (SettingsViewTest, HelpAndSupportOpensTheCataloguesSupportPageOrTheVendorsOwn)
{
    click (page().helpAndSupport);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], server.origin() + "/support");

    // without a catalogue (none cached either): the vendor's web origin
    model->signOut();
    settle();
    Dorva::Options offline = options();
    offline.apiBaseAddress = "https://localhost:9/api/dorva/v1";
    Dorva signedOut (offline);
    SettingsView page (signedOut);
    page.getContent().helpAndSupport.triggerClick();
    settle();
    ASSERT_EQ (opened.size(), 2);
    EXPECT_EQ (opened[1], juce::String (buildconfig::webOrigin) + "/support");
}

//==============================================================================
TEST_F (SettingsViewTest, TheLayoutFollowsTheWidthAndScrollsWhenShort)
{
    using R = juce::Rectangle<int>;

    const struct
    {
        int width, height;
        int cardWidth;
        bool scrolls;
    } sizes[] = {
        { pageWidth, pageHeight, 762, true }, // the program's window of 1100 × 720
        { 1200, 1000, 880, false }, // wide: the cards stop at 880
        { 700, 942, 610, false }, // narrow: W − 80 of the content's width
    };

    const auto other = scratch ("Elsewhere");

    for (const auto withResets : { false, true })
    {
        if (withResets)
        {
            chooseFolder (true, other);
            chooseFolder (false, other);
            ASSERT_NO_FATAL_FAILURE (offerProgram ({}));
            model->refresh();
            ASSERT_TRUE (waitFor ([&]
                                  { return model->getBusy() == 0; }));
            settle();
        }

        for (const auto& s : sizes)
        {
            SCOPED_TRACE (juce::String (s.width) + " x " + juce::String (s.height) + (withResets ? " with the reset buttons and the update" : ""));
            HarnessWindow::get().resize (s.width, s.height);
            auto& c = page();
            const auto right = 40 + s.cardWidth - 24;

            EXPECT_EQ (view().getViewport().getBounds(), R (0, 0, s.width, s.height));
            EXPECT_EQ (c.getWidth(), s.width - 10);
            EXPECT_EQ (view().getViewport().getVerticalScrollBar().isVisible(), s.scrolls || c.getHeight() > s.height);
            EXPECT_FALSE (view().getViewport().getHorizontalScrollBar().isVisible());

            const struct
            {
                const char* what;
                R actual, expected;
            } rows[] = {
                { "General card", c.generalCard, R (40, 118, s.cardWidth, 196) },
                { "Locations card", c.locationsCard, R (40, 332, s.cardWidth, 420) },
                { "language", c.language.getBounds(), R (right - 330, 198, 330, 40) },
                { "start with the system", c.startWithSystem.getBounds(), R (right - 44, 258, 44, 28) },
                { "keep installers", c.keepInstallers.getBounds(), R (right - 44, 688, 44, 28) },
            };

            for (const auto& r : rows)
                EXPECT_EQ (r.actual, r.expected) << r.what;

            // folder rows: the reset button at the right edge when shown, "Change..." 8 left of it
            const struct
            {
                const char* what;
                orlvane::ui::DorvaButton& change;
                orlvane::ui::DorvaButton& reset;
                int y;
            } folders[] = { { "vendor folder", c.changeOrlvane, c.orlvaneDefault, 438 }, { "VST3 folder", c.changeVst3, c.vst3Standard, 534 } };

            for (const auto& f : folders)
            {
                SCOPED_TRACE (f.what);
                EXPECT_EQ (f.reset.isVisible(), withResets);
                EXPECT_EQ (f.change.getY(), f.y);
                EXPECT_EQ (f.change.getHeight(), 34);
                EXPECT_EQ (f.change.getWidth(), f.change.getIdealWidth());

                if (withResets)
                {
                    EXPECT_EQ (f.reset.getBounds(), R (right - f.reset.getIdealWidth(), f.y, f.reset.getIdealWidth(), 34));
                    EXPECT_EQ (f.change.getRight(), f.reset.getX() - 8);
                }
                else
                {
                    EXPECT_EQ (f.change.getRight(), right);
                }
            }

            // the application card's buttons, right to left, around its centre (836); in the
            // narrow page with the update offered they leave no room for the texts beside them
            // and take a row of their own at the bottom of a taller card
            const auto below = withResets && s.width == 700;
            EXPECT_EQ (c.applicationCard.getPosition(), juce::Point<int> (40, 770));
            EXPECT_EQ (c.applicationCard.getWidth(), s.cardWidth);
            EXPECT_EQ (c.applicationCard.getHeight() > 132, below);
            const auto centre = below ? c.applicationCard.getBottom() - 42 : 836;
            EXPECT_EQ (c.helpAndSupport.getBounds(), R (right - c.helpAndSupport.getIdealWidth(), centre - 17, c.helpAndSupport.getIdealWidth(), 34));
            EXPECT_EQ (c.updateProgram.isVisible(), withResets);
            const auto checkRight = withResets ? c.updateProgram.getX() - 10 : c.helpAndSupport.getX() - 12;

            if (withResets)
            {
                EXPECT_EQ (c.updateProgram.getBounds(), R (c.helpAndSupport.getX() - 12 - c.updateProgram.getIdealWidth(), centre - 18, c.updateProgram.getIdealWidth(), 36));
            }

            EXPECT_EQ (c.checkForUpdates.getBounds(), R (checkRight - c.checkForUpdates.getIdealWidth(), centre - 18, c.checkForUpdates.getIdealWidth(), 36));
            EXPECT_EQ (c.getHeight(), juce::jmax (c.applicationCard.getBottom() + 40, juce::jmax (942, s.height)));

            for (auto* child : c.getChildren())
            {
                if (child->isVisible())
                {
                    EXPECT_TRUE (c.getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();
                }
            }
        }
    }
}

TEST_F (SettingsViewTest, TheApplicationCardsTextsWrapInsideTheirRoomAtEveryWidthInBothLanguages)
{
    for (const auto offered : { false, true })
    {
        ASSERT_NO_FATAL_FAILURE (offerProgram (offered ? juce::String() : juce::String (programVersion)));
        model->refresh();
        ASSERT_TRUE (waitFor ([&]
                              { return model->getBusy() == 0; }));

        inEachLanguage ([&] (const juce::String& language)
                        {
            model->getSettings().language = language;
            model->settingsChanged();
            settle();

            for (const auto width : { 700, 852, 1000, 1240, 1400 })
            {
                SCOPED_TRACE (language + ", " + juce::String (width) + (offered ? ", update offered" : ""));
                HarnessWindow::get().resize (width, pageHeight);
                settle();
                auto& c = page();
                const auto area = c.getApplicationTextArea();
                const auto texts = c.applicationTexts();
                const auto card = c.applicationCard.toFloat();

                EXPECT_EQ (c.updateProgram.isVisible(), offered);
                EXPECT_TRUE (card.reduced (16.0f).contains (area)) << area.toString() << " in " << card.toString();

                // every line of both texts inside the room (none cut: the layout holds them all)
                for (const auto* layout : { &texts.first, &texts.second })
                {
                    EXPECT_GT (layout->getNumLines(), 0);

                    for (int i = 0; i < layout->getNumLines(); ++i)
                        EXPECT_LE (layout->getLine (i).getLineBoundsX().getEnd(), area.getWidth() + 0.5f);
                }

                // the texts meet no button
                for (auto* button : { &c.checkForUpdates, &c.updateProgram, &c.helpAndSupport })
                {
                    if (button->isVisible())
                    {
                        EXPECT_FALSE (area.intersects (button->getBounds().toFloat())) << button->getButtonText();
                    }
                }

                // wide pages keep the one-line card of 132
                if (width >= 1240)
                {
                    EXPECT_EQ (texts.first.getNumLines(), 1);
                    EXPECT_EQ (texts.second.getNumLines(), 1);
                    EXPECT_EQ (c.applicationCard.getHeight(), 132);
                }
            } });
    }

    HarnessWindow::get().resize (pageWidth, pageHeight);
}

//==============================================================================
TEST_F (SettingsViewTest, Gallery)
{
    // the whole page, as a window of 1100 × 1000 would show it
    HarnessWindow::get().resize (pageWidth, 942);
    const auto other = scratch ("Plug-ins");
    const auto blocked = scratch ("Blocked");
    ASSERT_TRUE (blocked.getChildFile ("Orlvane Audio").replaceWithText ("not a folder"));

    inEachLanguage ([&] (const juce::String& language)
                    {
                        model->getSettings().language = language;
                        model->getSettings().vst3Folder = {};
                        model->settingsChanged();
                        ASSERT_NO_FATAL_FAILURE (offerProgram (programVersion));
                        model->refresh();
                        ASSERT_TRUE (waitFor ([&] { return model->getBusy() == 0; }));
                        while (! model->getNotices().empty())
                            model->dismissNotice (model->getNotices().front().id);
                        settle();

                        for (const auto scale : { 1.0f, 2.0f })
                            EXPECT_TRUE (saveToGallery (*screen, "settings", "signed-in", scale));

                        ASSERT_NO_FATAL_FAILURE (offerProgram ({}));
                        model->refresh();
                        ASSERT_TRUE (waitFor ([&] { return model->getBusy() == 0; }));
                        settle();
                        ASSERT_TRUE (page().updateProgram.isVisible());

                        for (const auto scale : { 1.0f, 2.0f })
                            EXPECT_TRUE (saveToGallery (*screen, "settings", "update-offered", scale));

                        // the narrow page: the application card's buttons below its texts
                        HarnessWindow::get().resize (700, 1000);
                        settle();
                        EXPECT_TRUE (saveToGallery (*screen, "settings", "update-offered-narrow", 1.0f));
                        HarnessWindow::get().resize (pageWidth, 942);
                        settle();

                        // another VST3 folder (the warning) and a vendor folder that cannot be written
                        chooseFolder (true, other);
                        chooseFolder (false, blocked);
                        view().getViewport().setViewPosition (0, 0);
                        ASSERT_FALSE (model->getNotices().empty());

                        for (const auto scale : { 1.0f, 2.0f })
                            EXPECT_TRUE (saveToGallery (*screen, "settings", "folder-error", scale)); });
}

TEST_F (SettingsViewTest, TheSystemsFolderChooserOpensOnTheWindowAndACancelOrTheNextChooserEndsIt)
{
    view().chooserAnswer = nullptr;
    const auto settingsBefore = model->getSettings();
    const auto title = juce::String ("VST3 plug-in folder");

    click (page().changeVst3);
    ASSERT_NE (view().getOpenChooser(), nullptr);

    ASSERT_TRUE (waitForWindowTitled (title, 20000)) << "no folder chooser titled \"" << title << "\" came within 20 s";

    settle (1500); // let it draw its folders
    const auto desktop = captureScreen();
    ASSERT_TRUE (desktop.isValid()) << "the screen could not be read back";
    const auto file = galleryFolder().getChildFile ("settings-native-chooser-en.png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (desktop, out));
    }

    // the chooser is modal to the program until it has answered (Wine's takes a second or two)
    pressCancelIn (title);
    EXPECT_TRUE (waitFor ([&]
                          { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                          20000));
    EXPECT_FALSE (waitForWindowTitled (title, 0));
    EXPECT_EQ (model->getSettings(), settingsBefore);

    // a chooser still open when the next is asked for goes, and its answer never arrives (the
    // page takes no clicks while the system's chooser is open, so the next is asked for here)
    click (page().changeVst3);
    ASSERT_TRUE (waitForWindowTitled (title, 20000));
    const auto other = scratch ("Chosen");
    view().chooserAnswer = [&] (const SettingsView::FolderRequest&)
    { return other; };
    view().chooseFolder (true);
    EXPECT_TRUE (waitFor ([&]
                          { return ! waitForWindowTitled (title, 0) && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                          20000));
    settle (500);
    EXPECT_EQ (view().getOpenChooser(), nullptr);
    EXPECT_EQ (settingsOnDisk().vst3Folder, other.getFullPathName());
}
} // namespace dorva::ui
