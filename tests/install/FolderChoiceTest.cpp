// The folders chosen on the settings page, through the model, against the prefix's real folders:
// what is stored, the write test and the chooser's start folder.

#include "RegistryValueGuard.h"

#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/ProgramConstants.h"
#include "install/FolderGuard.h"
#include "install/InstalledScan.h"
#include "model/Dorva.h"
#include "platform/SecuredFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace dorva
{
namespace
{
    bool underWine()
    {
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }

    class FolderChoice : public ::testing::Test
    {
    protected:
        static Dorva::Options offline()
        {
            Dorva::Options o;
            o.apiBaseAddress = "https://localhost:9/api/dorva/v1";
            return o;
        }

        /** A folder of this test's own, beside its data folders. */
        static juce::File scratch (const juce::String& name)
        {
            const auto folder = vendorRoamingFolder().getParentDirectory().getParentDirectory().getChildFile ("scratch").getChildFile (name);
            folder.createDirectory();
            return folder;
        }

        Settings onDisk() const { return parseSettings (settingsFile().loadFileAsString()); }

        // saving the settings also writes the start-with-Windows value
        const test::RegistryValueGuard runValue { platform::RegistryHive::currentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", applicationName };
        Dorva model { offline() };
    };
} // namespace

TEST_F (FolderChoice, TheWriteTestDecidesWhetherTheVendorFolderIsTaken)
{
    const auto leftover = scratch ("Leftover");
    ASSERT_TRUE (leftover.getChildFile ("Orlvane Audio").createDirectory());
    ASSERT_TRUE (leftover.getChildFile ("Orlvane Audio\\.dorva-write-test").replaceWithText ("an older test's file, longer than ok"));

    const auto emptyFolderInTheWay = scratch ("EmptyInTheWay");
    ASSERT_TRUE (emptyFolderInTheWay.getChildFile ("Orlvane Audio\\.dorva-write-test").createDirectory());

    const auto fullFolderInTheWay = scratch ("FullInTheWay");
    ASSERT_TRUE (fullFolderInTheWay.getChildFile ("Orlvane Audio\\.dorva-write-test\\kept.txt").create());

    const auto fileInTheWay = scratch ("FileInTheWay");
    ASSERT_TRUE (fileInTheWay.getChildFile ("Orlvane Audio").replaceWithText ("a file"));

    const struct
    {
        const char* what;
        juce::File chosen;
        bool taken;
    } cases[] = {
        { "a test file left over is written over and removed", leftover, true },
        { "an empty folder of the test file's name", emptyFolderInTheWay, false },
        { "a folder of the test file's name with something in it", fullFolderInTheWay, false },
        { "a file of the folder's name", fileInTheWay, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto target = c.chosen.getChildFile ("Orlvane Audio");
        const auto before = model.getSettings().orlvaneFolder;
        const auto notices = model.getNotices().size();

        EXPECT_EQ (model.chooseOrlvaneFolder (c.chosen), c.taken);
        EXPECT_EQ (model.getSettings().orlvaneFolder, c.taken ? target.getFullPathName() : before);
        EXPECT_EQ (onDisk().orlvaneFolder, model.getSettings().orlvaneFolder);

        if (c.taken)
        {
            EXPECT_FALSE (target.getChildFile (".dorva-write-test").exists());
            EXPECT_EQ (model.getNotices().size(), notices);
        }
        else
        {
            ASSERT_EQ (model.getNotices().size(), notices + 1);
            EXPECT_TRUE (model.getNotices().back().isError);
            EXPECT_EQ (model.getNotices().back().text, "Cannot write to " + target.getFullPathName() + ". Choose another folder.");
        }
    }

    // what stood in the way is left as it was
    EXPECT_TRUE (emptyFolderInTheWay.getChildFile ("Orlvane Audio\\.dorva-write-test").isDirectory());
    EXPECT_TRUE (fullFolderInTheWay.getChildFile ("Orlvane Audio\\.dorva-write-test\\kept.txt").existsAsFile());
    EXPECT_EQ (fileInTheWay.getChildFile ("Orlvane Audio").loadFileAsString(), "a file");
}

TEST_F (FolderChoice, AFolderTheInstallersRunnerSecuredIsTakenAgainWithoutTheWriteTest)
{
    // the runner leaves its folders to Administrators, users read-only: the write test fails
    // there for the user (here a folder of the test file's name makes it fail)
    const auto secured = scratch ("Secured").getChildFile ("Orlvane Audio");
    ASSERT_TRUE (secured.getChildFile (".dorva-write-test").createDirectory());
    ASSERT_TRUE (platform::applySecurityDescriptor (secured.getFullPathName(), targetFolderSddl));

    if (underWine())
        GTEST_SKIP() << "Wine cannot show it: it gives every file the signed-in user as owner, so no folder here is owned by Administrators";

    ASSERT_TRUE (isOwnedByTrustedAccount (secured)) << "the tests run elevated on Windows";

    const auto unsecured = scratch ("Unsecured").getChildFile ("Orlvane Audio");
    ASSERT_TRUE (unsecured.getChildFile (".dorva-write-test").createDirectory());

    EXPECT_TRUE (model.chooseOrlvaneFolder (secured.getParentDirectory()));
    EXPECT_EQ (onDisk().orlvaneFolder, secured.getFullPathName());
    EXPECT_FALSE (model.chooseOrlvaneFolder (unsecured.getParentDirectory())) << "a folder of the user's own is still tested";
    EXPECT_EQ (onDisk().orlvaneFolder, secured.getFullPathName());
}

TEST_F (FolderChoice, TheDefaultFoldersAreStoredEmptyInAnyLetterCase)
{
    const auto vst3 = juce::File (defaultVst3Folder().getFullPathName().toLowerCase());
    model.chooseVst3Folder (scratch ("VST3"));
    ASSERT_FALSE (onDisk().vst3Folder.isEmpty());
    model.chooseVst3Folder (vst3);
    EXPECT_TRUE (onDisk().vst3Folder.isEmpty());
    EXPECT_TRUE (isStandardVst3 (model.getSettings()));

    // the default vendor folder is on the shared C: drive: leave it as it was found
    const auto existed = defaultOrlvaneFolder().isDirectory();
    model.chooseOrlvaneFolder (scratch ("Sounds"));
    ASSERT_FALSE (onDisk().orlvaneFolder.isEmpty());
    EXPECT_TRUE (model.chooseOrlvaneFolder (juce::File (defaultOrlvaneFolder().getFullPathName().toUpperCase())));
    EXPECT_TRUE (onDisk().orlvaneFolder.isEmpty());

    if (! existed && defaultOrlvaneFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        defaultOrlvaneFolder().deleteFile();
}

TEST_F (FolderChoice, AChooserStartsInTheFolderOrItsParentWhenTheFolderIsMissing)
{
    const auto folder = scratch ("Present");
    EXPECT_EQ (chooserStartFolder (folder), folder);
    EXPECT_EQ (chooserStartFolder (folder.getChildFile ("Missing")), folder);
}
} // namespace dorva
