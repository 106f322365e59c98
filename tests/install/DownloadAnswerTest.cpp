// The rules of the server's download answer, as a table over one release signed with the build's
// own key (SignedRelease.h) and answers varied from it.

#include "install/DownloadAnswer.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "install/JobFile.h"

#include "SignedAnswer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>

namespace dorva
{
namespace
{
    namespace signedRelease = test::signedRelease;
    using test::signedAnswer;

    const juce::String unsafe = "The download address is not safe. Please try again later.";
    const juce::String unsigned_ = "The download has no valid Orlvane Audio signature, so it was not installed.";
    const juce::String older = "The offered version is older than the one you have, so it was not installed.";

    bool haveSignedRelease() { return juce::String (signedRelease::signature).isNotEmpty(); }

    /** The signed answer with members replaced (a void value removes the member). */
    juce::var with (std::initializer_list<std::pair<const char*, juce::var>> changes)
    {
        auto answer = signedAnswer();

        for (const auto& [member, value] : changes)
        {
            if (value.isVoid())
                answer.getDynamicObject()->removeProperty (member);
            else
                answer.getDynamicObject()->setProperty (member, value);
        }

        return answer;
    }

    Task taskFor (const juce::String& code, bool selfUpdate = false)
    {
        Task task;
        task.productCode = code;
        task.selfUpdate = selfUpdate;
        return task;
    }

    struct Case
    {
        const char* what;
        juce::var answer;
        juce::String expected; ///< the failure text; empty: accepted
        juce::String installedVersion = {};
        bool selfUpdate = false;
    };

    void expectEach (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto checked = checkDownloadAnswer (c.answer, taskFor (signedRelease::productCode, c.selfUpdate), platformName, c.installedVersion);
            EXPECT_EQ (checked.failure, c.expected);
        }
    }
} // namespace

TEST (DownloadAnswer, UnsafeAnswersAreRefusedBeforeTheSignatureIsLookedAt)
{
    const juce::String url = "https://localhost:8443/files/TestRelease-Setup.exe";

    expectEach ({
        { "another product", with ({ { "product", "ember-drive" } }), unsafe },
        { "another platform", with ({ { "platform", "macos" } }), unsafe },
        { "a product member that is not a text", with ({ { "product", 7 } }), unsafe },
        { "plain http", with ({ { "url", url.replace ("https://", "http://") } }), unsafe },
        { "an address with user information", with ({ { "url", "https://user@localhost/x.exe" } }), unsafe },
        { "no address", with ({ { "url", {} } }), unsafe },
        { "size 0", with ({ { "size", 0 } }), unsafe },
        { "a negative size", with ({ { "size", -5 } }), unsafe },
        { "no size", with ({ { "size", {} } }), unsafe },
        { "a version with a blank", with ({ { "version", "2.1 beta" } }), unsafe },
        { "no version", with ({ { "version", {} } }), unsafe },
        { "an .msi name", with ({ { "name", "TestRelease-Setup.msi" } }), unsafe },
        { "a name with a folder", with ({ { "name", "..\\TestRelease-Setup.exe" } }), unsafe },
        { "no name", with ({ { "name", {} } }), unsafe },
        { "the name of a device", with ({ { "name", "CON.exe" } }), unsafe },
        { "the name of a device with blanks", with ({ { "name", "nul .exe" } }), unsafe },
        { "a hash of 63 digits", with ({ { "sha256", juce::String (signedRelease::sha256).dropLastCharacters (1) } }), unsafe },
        { "a hash that is a number", with ({ { "sha256", 12345 } }), unsafe },
        { "an array", juce::var (juce::Array<juce::var> { signedAnswer() }), unsafe },
        { "nothing", juce::var(), unsafe },
    });
}

TEST (DownloadAnswer, SignedAnswersAreCheckedAgainstTheInstalledVersion)
{
    if (! haveSignedRelease())
        GTEST_SKIP() << "this build has no private key for its release key";

    expectEach ({
        { "the signed release", signedAnswer(), {} },
        { "without product and platform", with ({ { "product", {} }, { "platform", {} } }), {} },
        { "upper-case hash digits are lower-cased first", with ({ { "sha256", juce::String (signedRelease::sha256).toUpperCase() } }), {} },
        { "another size", with ({ { "size", (juce::int64) signedRelease::size + 1 } }), unsigned_ },
        { "another version", with ({ { "version", "2.1.1" } }), unsigned_ },
        { "another hash", with ({ { "sha256", juce::String::repeatedString ("0", 64) } }), unsigned_ },
        { "an unknown key", with ({ { "signature_kid", 7 } }), unsigned_ },
        { "key 0", with ({ { "signature_kid", 0 } }), unsigned_ },
        { "no key id", with ({ { "signature_kid", {} } }), unsigned_ },
        { "padding after the signature", with ({ { "signature", juce::String (signedRelease::signature) + "=" } }), unsigned_ },
        { "no signature", with ({ { "signature", {} } }), unsigned_ },
        { "the same version installed", signedAnswer(), {}, signedRelease::version },
        { "an older version installed", signedAnswer(), {}, "0.9" },
        { "a newer version installed", signedAnswer(), older, "2.0" },
        { "an installer of the program itself newer than the running one", signedAnswer(), {}, {}, true },
    });
}

TEST (DownloadAnswer, NumbersAreReadWithoutOverflow)
{
    if (! haveSignedRelease())
        GTEST_SKIP() << "this build has no private key for its release key";

    // the release is signed by key 1: a key id that wraps around to 1 would pass
    expectEach ({
        { "key id 2^32 + 1", with ({ { "signature_kid", (juce::int64) 4294967297LL } }), unsigned_ },
        { "key id 2^33 + 1", with ({ { "signature_kid", (juce::int64) 8589934593LL } }), unsigned_ },
        { "key id -(2^32) + 1", with ({ { "signature_kid", (juce::int64) -4294967295LL } }), unsigned_ },
        { "key id as a text of 2^32 + 1", with ({ { "signature_kid", "4294967297" } }), unsigned_ },
        { "key id 1 as a double", with ({ { "signature_kid", 1.0 } }), {} },
        { "the size as a double", with ({ { "size", (double) signedRelease::size } }), {} },
        { "the size as a text", with ({ { "size", juce::String (signedRelease::size) } }), {} },
        { "a size beyond 64 bits", with ({ { "size", 1.0e300 } }), unsigned_ },
        { "a size of infinity", with ({ { "size", std::numeric_limits<double>::infinity() } }), unsigned_ },
        { "a size of NaN", with ({ { "size", std::numeric_limits<double>::quiet_NaN() } }), unsafe },
        { "a size hugely negative", with ({ { "size", -1.0e300 } }), unsafe },
        { "a size as a text beyond 64 bits", with ({ { "size", "99999999999999999999" } }), unsigned_ },
        { "a size as a text of the smallest 64-bit value", with ({ { "size", "-9223372036854775808" } }), unsafe },
    });
}

TEST (DownloadAnswer, TheTaskGetsTheAnswersFields)
{
    auto task = taskFor (signedRelease::productCode);
    task.state = TaskState::preparing;
    const auto checked = checkDownloadAnswer (with ({ { "sha256", juce::String (signedRelease::sha256).toUpperCase() } }), task, platformName, {});

    EXPECT_EQ (checked.task.productCode, signedRelease::productCode);
    EXPECT_EQ (checked.task.url, "https://localhost:8443/files/TestRelease-Setup.exe");
    EXPECT_EQ (checked.task.fileName, "TestRelease-Setup.exe");
    EXPECT_EQ (checked.task.sha256, signedRelease::sha256) << "lower-cased";
    EXPECT_EQ (checked.task.size, signedRelease::size) << "a size above 32 bits";
    EXPECT_EQ (checked.task.version, signedRelease::version);
    EXPECT_EQ (checked.task.signature, signedRelease::signature);
    EXPECT_EQ (checked.task.keyId, 1);
    EXPECT_EQ (checked.task.state, TaskState::preparing) << "the state is the caller's";
    EXPECT_TRUE (checked.task.file.isEmpty());
}

TEST (DownloadAnswer, StoredInstallersAreNamedByTheirProductAndTheRunnerTakesThem)
{
    const struct
    {
        const char* code;
        const char* name;
        bool selfUpdate;
        juce::String stored;
    } cases[] = {
        { "aurora-reverb", "AuroraReverb-2.1.0-Setup.exe", false, "aurora-reverb_AuroraReverb-2.1.0-Setup.exe" },
        { "ember-drive", "AuroraReverb-2.1.0-Setup.exe", false, "ember-drive_AuroraReverb-2.1.0-Setup.exe" },
        { "a", "b-c.exe", false, "a_b-c.exe" },
        { "a-b", "c.exe", false, "a-b_c.exe" },
        { "con", "Setup.exe", false, "con_Setup.exe" },
        { "orlvane-audio-manager", "OrlvaneAudioManager-1.0.0.5-Setup.exe", true, "OrlvaneAudioManager-1.0.0.5-Setup.exe" },
        { "x", "Setup 1.2 (x64).EXE", false, "x_Setup 1.2 (x64).EXE" },
    };

    // the folder of a user profile with a longish name, and the longest code and name
    const juce::String downloads = "C:\\Users\\Annabelle\\AppData\\Local\\Orlvane Audio\\Manager\\Downloads\\";
    juce::StringArray names;

    for (const auto& c : cases)
    {
        Task task;
        task.productCode = c.code;
        task.fileName = c.name;
        task.selfUpdate = c.selfUpdate;
        const auto stored = storedInstallerName (task);
        EXPECT_EQ (stored, c.stored);
        EXPECT_FALSE (isWindowsDeviceName (stored)) << stored;
        EXPECT_FALSE (names.contains (stored, true)) << "two products never share a file: " << stored;
        names.add (stored);
    }

    Task longest;
    longest.productCode = juce::String::repeatedString ("a", 64);
    longest.fileName = juce::String::repeatedString ("b", 124) + ".exe";
    ASSERT_TRUE (isValidProductCode (longest.productCode) && isSafeInstallerName (longest.fileName, platformName));

    for (const auto& name : { names[0], names[6], storedInstallerName (longest) })
    {
        JobItem item;
        item.product = "aurora-reverb";
        item.file = downloads + name;
        item.sha256 = juce::String::repeatedString ("ab", 32);
        item.size = 10;
        item.version = "1.0";
        item.orlvaneFolder = "C:\\ProgramData\\Orlvane Audio";
        const auto parsed = parseJobItem (jobItemToJson (item));
        EXPECT_EQ (parsed.code, "") << item.file;
        EXPECT_EQ (parsed.item.file, item.file);
    }
}

TEST (DownloadAnswer, OnlyAReceiptTellsTheInstalledVersion)
{
    Product product;
    product.code = "aurora-reverb";
    EXPECT_EQ (receiptVersionOf (nullptr), "");
    EXPECT_EQ (receiptVersionOf (&product), "") << "not installed";

    const std::pair<InstalledSource, const char*> sources[] = {
        { InstalledSource::machineReceipt, "2.1.0" },
        { InstalledSource::userReceipt, "2.1.0" },
        { InstalledSource::manifest, "" },
    };

    for (const auto& [source, expected] : sources)
    {
        InstalledProduct installed;
        installed.product = product.code;
        installed.version = "2.1.0";
        installed.source = source;
        product.installed = installed;
        EXPECT_EQ (receiptVersionOf (&product), expected) << (int) source;
    }
}
} // namespace dorva
