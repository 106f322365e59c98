#include "install/InstallerRunner.h"
#include "platform/FileIdentity.h"
#include "platform/FileOwner.h"
#include "platform/Registry.h"
#include "platform/SecuredFolder.h"

#include <gtest/gtest.h>

// How the runner takes an installer over into its stage folder: only an existing file reached
// by its own path, with exactly the expected size, into a new file. Real files on both presets;
// links on Windows come from the build tree (Wine cannot make working ones itself).
namespace dorva
{
namespace
{
    class InstallerCopy : public ::testing::Test
    {
    protected:
        juce::File folder;
        juce::File source, destination;
        juce::MemoryBlock content;

        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("installer-copy-" + juce::Uuid().toString());
            ASSERT_TRUE (folder.createDirectory());

            // more than two of the runner's 1 MiB blocks, and not a multiple of them
            juce::Random random (7);
            content.setSize (2 * 1048576 + 12345);
            random.fillBitsRandomly (content.getData(), content.getSize());

            source = folder.getChildFile ("Aurora Reverb 2.1.0 Setup.exe");
            ASSERT_TRUE (source.replaceWithData (content.getData(), content.getSize()));
            destination = folder.getChildFile ("setup-0.exe");
        }

        void TearDown() override
        {
            folder.deleteRecursively();
        }

        juce::int64 size() const { return (juce::int64) content.getSize(); }

        /** As the runner copies for the signed-in user: here the account of the test. */
        bool copy (const juce::File& from, juce::int64 expected, const juce::String& reader = platform::currentUserSid()) const
        {
            return copyInstaller (from.getFullPathName(), expected, destination.getFullPathName(), reader);
        }
    };
} // namespace

TEST_F (InstallerCopy, CopiesExactlyTheFileIntoANewOne)
{
    ASSERT_TRUE (copy (source, size()));

    juce::MemoryBlock copied;
    ASSERT_TRUE (destination.loadFileAsData (copied));
    EXPECT_TRUE (copied == content);
}

TEST_F (InstallerCopy, AnyOtherSizeOrSourceIsRefusedAndLeavesNoCopy)
{
    struct Case
    {
        const char* what;
        juce::File from;
        juce::int64 expected;
    };

    const auto empty = folder.getChildFile ("Empty Setup.exe");
    ASSERT_TRUE (empty.create());

    const std::vector<Case> cases {
        { "one byte less expected", source, size() - 1 },
        { "one byte more expected", source, size() + 1 },
        { "size 0", source, 0 },
        { "negative size", source, -1 },
        { "missing source", folder.getChildFile ("missing.exe"), size() },
        { "a folder", folder, size() },
        // the hash of nothing would match an item that names it
        { "an empty file, size 0", empty, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (copy (c.from, c.expected)) << c.what;
        EXPECT_FALSE (destination.exists()) << c.what;
    }
}

TEST_F (InstallerCopy, AFileTheSignedInUserMayNotReadIsRefusedLikeAMissingOne)
{
    EXPECT_FALSE (copy (source, size(), {})) << "no reader, no copy";
    EXPECT_FALSE (destination.exists());

#if JUCE_WINDOWS
    if (platform::registryKeyExists (platform::RegistryHive::localMachine, "Software\\Wine"))
        GTEST_SKIP() << "Wine cannot show it: it keeps a file's access list only as unix modes and gives the file's owner, "
                        "the account of every Wine process, full access, so no file is unreadable to the signed-in user";

    // only SYSTEM may read it
    ASSERT_TRUE (platform::applySecurityDescriptor (source.getFullPathName(), "D:P(A;;FA;;;SY)"));
    const auto reader = platform::currentUserSid();
#else
    // the stand-in judges by modes: readable by its owner alone, and the reader another account
    ASSERT_TRUE (platform::applySecurityDescriptor (source.getFullPathName(), "D:P(A;;FA;;;SY)"));
    const auto reader = platform::currentUserSid() == "12345" ? juce::String ("12346") : juce::String ("12345");
#endif

    EXPECT_FALSE (copy (source, size(), reader));
    EXPECT_FALSE (destination.exists());
}

TEST_F (InstallerCopy, AnExistingDestinationIsNeverOverwritten)
{
    ASSERT_TRUE (destination.replaceWithText ("planted"));
    EXPECT_FALSE (copy (source, size()));
    EXPECT_EQ (destination.loadFileAsString(), "planted");
}

TEST_F (InstallerCopy, APathWithAnotherLetterCaseIsTheSameFile)
{
#if JUCE_WINDOWS
    const auto path = source.getFullPathName();
    const auto other = path.substring (0, 3) + path.substring (3).toUpperCase();
    EXPECT_TRUE (isCanonicalPath (other)) << other;
    EXPECT_TRUE (copyInstaller (other, size(), destination.getFullPathName(), platform::currentUserSid()));
#else
    GTEST_SKIP() << "file names of the native build are case-sensitive";
#endif
}

TEST_F (InstallerCopy, AShortNameIsRefused)
{
    const auto shortPath = platform::shortPathOf (source.getFullPathName());

    if (! shortPath.has_value() || *shortPath == source.getFullPathName())
        GTEST_SKIP() << "this system gives the file no short name";

    EXPECT_FALSE (isCanonicalPath (*shortPath)) << *shortPath;
    EXPECT_FALSE (copyInstaller (*shortPath, size(), destination.getFullPathName(), platform::currentUserSid()));
    EXPECT_FALSE (destination.exists());
}

TEST_F (InstallerCopy, AFileReachedThroughALinkIsRefused)
{
#if JUCE_WINDOWS
    // made when the build was configured: linked-setup.exe -> real/setup.exe,
    // linked-folder -> real
    const auto links = juce::File (ORLVANE_RUNNER_LINKS_DIR).getChildFile ("copy-test");
    const auto real = links.getChildFile ("real").getChildFile ("setup.exe");
    ASSERT_TRUE (real.replaceWithData (content.getData(), content.getSize()));
    const auto linkedFile = links.getChildFile ("linked-setup.exe");
    const auto throughFolder = links.getChildFile ("linked-folder").getChildFile ("setup.exe");

    if (ORLVANE_RUNNER_LINKS_CANONICAL)
    {
        EXPECT_TRUE (isCanonicalPath (real.getFullPathName())) << "the file itself";
    }
#else
    const auto real = source;
    const auto linkedFile = folder.getChildFile ("linked-setup.exe");
    ASSERT_TRUE (source.createSymbolicLink (linkedFile, false));
    const auto linkedFolder = folder.getSiblingFile (folder.getFileName() + "-link");
    ASSERT_TRUE (folder.createSymbolicLink (linkedFolder, false));
    const auto throughFolder = linkedFolder.getChildFile (source.getFileName());
#endif

    for (const auto& linked : { linkedFile, throughFolder })
    {
        ASSERT_TRUE (linked.existsAsFile()) << linked.getFullPathName();
        EXPECT_FALSE (isCanonicalPath (linked.getFullPathName())) << linked.getFullPathName();
        EXPECT_FALSE (copyInstaller (linked.getFullPathName(), size(), destination.getFullPathName(), platform::currentUserSid())) << linked.getFullPathName();
        EXPECT_FALSE (destination.exists());
    }

#if JUCE_WINDOWS
    real.deleteFile();
#else
    linkedFolder.deleteFile();
#endif
}

TEST_F (InstallerCopy, ASecuredFolderIsNeverMadeWhereSomethingIs)
{
    const auto made = folder.getChildFile ("work");
    EXPECT_TRUE (platform::createSecuredFolder (made.getFullPathName(), "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"));
    EXPECT_TRUE (made.isDirectory());

    EXPECT_FALSE (platform::createSecuredFolder (made.getFullPathName(), "O:BAD:P(A;OICI;FA;;;SY)")) << "an existing folder";
    EXPECT_FALSE (platform::createSecuredFolder (source.getFullPathName(), "O:BAD:P(A;OICI;FA;;;SY)")) << "an existing file";
    EXPECT_FALSE (platform::createSecuredFolder (folder.getChildFile ("no").getChildFile ("parent").getFullPathName(), "O:BAD:P(A;OICI;FA;;;SY)"));
    EXPECT_FALSE (folder.getChildFile ("no").exists()) << "no parents are made";
}
} // namespace dorva
