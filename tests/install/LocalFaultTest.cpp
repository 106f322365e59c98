// Faults of the computer under the model: a disk that fills up (a small file system of a fixed
// size holding the data folders) and a state file that another program holds open.

#include "RegistryValueGuard.h"
#include "ServerTestSupport.h"
#include "TestSystem.h"

#include "base/DataFolders.h"
#include "base/ProgramConstants.h"
#include "base/Settings.h"
#include "model/Library.h"

namespace dorva
{
namespace
{
    using namespace test;

    const ServerUnderTest server { juce::File (ORLVANE_FAULT_SERVER_STATE) };
    const juce::File smallDisk { ORLVANE_SMALL_DISK };
    const juce::String product = "aurora-reverb";

    /** The current user's Run value, which every change of the settings writes. */
    RegistryValueGuard runValueGuard()
    {
        return { platform::RegistryHive::currentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", applicationName };
    }

    Dorva::Options options()
    {
        Dorva::Options o;
        o.apiBaseAddress = server.apiBase();
        o.holdJobs = true;
        return o;
    }

    /** Writes until the disk takes no more; false when it never filled up. */
    bool fillUp (const juce::File& filler)
    {
        juce::FileOutputStream out (filler);
        juce::HeapBlock<char> block (4096, true);

        for (int i = 0; i < 1 << 20; ++i)
            if (! out.write (block.getData(), 4096))
                return true;

        out.flush();
        return out.getStatus().failed();
    }

    /** Makes room for this many bytes again. */
    bool freeSpace (const juce::File& filler, juce::int64 bytes)
    {
        juce::FileOutputStream out (filler);
        return out.openedOk() && out.setPosition (juce::jmax ((juce::int64) 0, filler.getSize() - bytes)) && out.truncate().wasOk();
    }

    /** The files below the folder, one relative path a line. */
    juce::String filesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            names.add (f.getRelativePathFrom (folder));

        names.sort (false);
        return names.joinIntoString ("\n");
    }
} // namespace

TEST (LocalFaults, AFullDiskFailsTheDownloadWithTheFolderTextAndKeepsTheStateFilesWhole)
{
    if (const auto reason = smallDisk.getChildFile ("skip-reason"); reason.existsAsFile())
        GTEST_SKIP() << "no small file system for a full disk: " << reason.loadFileAsString().trim();

    const auto disk = smallDisk.getChildFile ("disk");
    ASSERT_TRUE (disk.isDirectory());
    const auto guard = runValueGuard();

    // the data folders of this test on the small disk, the rest of the test's folders elsewhere
    const auto root = disk.getChildFile ("profile");
    root.deleteRecursively();
    ASSERT_TRUE (root.createDirectory());
    const auto filler = disk.getChildFile ("filler");
    const juce::ScopeGuard cleanUp { [&]
                                     {
                                         filler.deleteFile();
                                         root.deleteRecursively();
                                     } };
    // the test main gives the next test its own folders again
    setDataRoot (root);

    auto model = std::make_unique<Dorva> (options());
    ASSERT_NO_FATAL_FAILURE (signIn (*model, server, uniqueEmail ("full.disk")));
    const auto settingsBefore = settingsFile().loadFileAsString();
    const auto libraryBefore = libraryFile().loadFileAsString();
    ASSERT_TRUE (settingsBefore.isNotEmpty() && libraryBefore.isNotEmpty());
    const auto filesBefore = filesIn (root);

    ASSERT_TRUE (fillUp (filler)) << "the disk did not fill up";

    // the settings and the library, written while nothing more fits: the old files stay whole
    // and nothing half-written stays beside them
    model->getSettings().keepInstallers = ! model->getSettings().keepInstallers;
    model->settingsChanged();
    model->refresh();
    ASSERT_TRUE (runUntil ([&]
                           { return model->getBusy() == 0; }));
    EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore);
    EXPECT_EQ (libraryFile().loadFileAsString(), libraryBefore);
    EXPECT_EQ (filesIn (root), filesBefore);
    EXPECT_NE (model->getSettings().keepInstallers, parseSettings (settingsBefore).keepInstallers) << "the model goes on with the new value";

    // room for a part of the installer only: its transfer cannot write the rest
    ASSERT_TRUE (freeSpace (filler, 96 * 1024));
    const auto downloads = localDataFolder().getChildFile ("Downloads");
    model->install (product);
    ASSERT_TRUE (runUntil ([&]
                           { const auto* t = model->findTask (product); return t != nullptr && (t->state == TaskState::failed || t->state == TaskState::waiting); }));
    const auto* task = model->findTask (product);
    EXPECT_EQ (task->state, TaskState::failed);
    EXPECT_EQ (task->message, "Cannot write to the folder " + downloads.getFullPathName() + ". Check that your user profile folder is writable.");
    EXPECT_TRUE (downloads.findChildFiles (juce::File::findFiles, false).isEmpty()) << "no partial file stays";

    EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore);
    EXPECT_EQ (libraryFile().loadFileAsString(), libraryBefore);

    // with room again, the next change of the settings writes every new value
    filler.deleteFile();
    model->settingsChanged();
    EXPECT_EQ (parseSettings (settingsFile().loadFileAsString()), model->getSettings());

    model.reset();
}

TEST (LocalFaults, SettingsHeldOpenByAnotherProgramStayAsTheyWereAndTheModelGoesOnWithTheNewValues)
{
    const auto guard = runValueGuard();
    Dorva model (options());
    model.getSettings().lastEmail = "held@example.com";
    model.settingsChanged();
    const auto before = settingsFile().loadFileAsString();
    ASSERT_EQ (parseSettings (before).lastEmail, "held@example.com");
    const auto filesBefore = filesIn (dataFolder());

    {
        // a program that reads it and shares it with nobody: it can be neither written nor
        // replaced meanwhile
        orlvane::sample::testing::ExclusiveFile reader (settingsFile().getFullPathName().toWideCharPointer());
        ASSERT_TRUE (reader.isOpen());

        model.getSettings().keepInstallers = ! model.getSettings().keepInstallers;
        model.getSettings().lastEmail = "changed@example.com";
        model.settingsChanged();

        EXPECT_EQ (filesIn (dataFolder()), filesBefore) << "no temporary file stays";
        EXPECT_EQ (model.getSettings().lastEmail, "changed@example.com");
        EXPECT_NE (model.getSettings().keepInstallers, parseSettings (before).keepInstallers);
    }

    EXPECT_EQ (settingsFile().loadFileAsString(), before) << "the old file stays whole";

    // once it is let go, the next write carries the values the model went on with
    model.getSettings().welcomed = true;
    model.settingsChanged();
    const auto after = parseSettings (settingsFile().loadFileAsString());
    EXPECT_EQ (after, model.getSettings());
    EXPECT_EQ (after.lastEmail, "changed@example.com");
    EXPECT_TRUE (after.welcomed);
}
} // namespace dorva
