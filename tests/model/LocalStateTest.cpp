
#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/FileReplacement.h"
#include "base/Settings.h"
#include "model/Library.h"
#include "model/Session.h"
#include "platform/DataProtection.h"

#include <BuildConfig.h>
#include <gtest/gtest.h>

#include <optional>

// The state files, with the real data protection of the test prefix's user, in data folders of
// each test's own.
namespace dorva
{
namespace
{
    juce::MemoryBlock buildEntropy()
    {
        return { buildconfig::protectionEntropy, std::strlen (buildconfig::protectionEntropy) };
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::MemoryBlock utf8 (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // the files next to a target, hidden temporaries included
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (true);
        return names;
    }

    class LocalState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // never the user's profile: the test main gives every test folders of its own
            ASSERT_NE (dataFolder(), juce::File());
            ASSERT_FALSE (dataFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
            ASSERT_FALSE (sessionFile().exists() || libraryFile().exists() || settingsFile().exists());
        }

        static void writeRaw (const juce::File& file, const juce::MemoryBlock& bytes)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            if (bytes.isEmpty())
            {
                ASSERT_TRUE (file.deleteFile() && file.create().wasOk());
            }
            else
            {
                ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            }
        }
    };
} // namespace

TEST_F (LocalState, FoldersAreWhereTheyBelong)
{
    const auto testFolder = dataFolder().getParentDirectory().getParentDirectory().getParentDirectory();
    const auto roaming = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto local = juce::File::getSpecialLocation (juce::File::windowsLocalAppData);

    // without a data root, the user's profile (only looked at, nothing is written there)
    setDataRoot ({});
    EXPECT_EQ (dataFolder(), roaming.getChildFile ("Orlvane Audio").getChildFile ("Manager"));
    EXPECT_EQ (localDataFolder(), local.getChildFile ("Orlvane Audio").getChildFile ("Manager"));
    EXPECT_EQ (vendorRoamingFolder(), roaming.getChildFile ("Orlvane Audio"));
    EXPECT_NE (roaming, local);

    setDataRoot (testFolder);
    EXPECT_EQ (dataFolder(), testFolder.getChildFile ("Roaming\\Orlvane Audio\\Manager"));
    EXPECT_EQ (localDataFolder(), testFolder.getChildFile ("Local\\Orlvane Audio\\Manager"));
    EXPECT_EQ (sessionFile().getParentDirectory(), dataFolder());
    EXPECT_EQ (libraryFile().getFileName(), "library.json");
    EXPECT_EQ (settingsFile().getFileName(), "settings.json");
    EXPECT_EQ (fileIn (juce::File(), "x.json"), juce::File());
}

TEST_F (LocalState, SessionRoundTripIsProtected)
{
    const Session session { "oam_0123456789abcdef", juce::String::fromUTF8 ("ana.\xc5\xbc\xc3\xb3\xc5\x82w@example.com") };
    ASSERT_TRUE (saveSession (session));

    const auto blob = bytesOf (sessionFile());
    EXPECT_EQ (blob.toString().indexOf ("oam_"), -1);
    EXPECT_EQ (blob.toString().indexOf ("example"), -1);

    // what is inside: the one-line object, protected with the build's entropy
    const auto plain = platform::unprotectForUser (blob, buildEntropy());
    ASSERT_TRUE (plain.has_value());
    const auto text = plain->toString();
    EXPECT_TRUE (text.startsWith ("{\"token\": \"oam_0123456789abcdef\", \"email\": ")) << text;
    EXPECT_EQ (text.indexOfAnyOf ("\r\n"), -1);

    const auto loaded = loadSession();
    EXPECT_EQ (loaded.token, session.token);
    EXPECT_EQ (loaded.email, session.email);

    // a new sign-in replaces the file
    ASSERT_TRUE (saveSession ({ "oam_second", "b@example.com" }));
    EXPECT_EQ (loadSession().token, "oam_second");
}

TEST_F (LocalState, UnreadableSessionFilesGiveNoSessionAndStay)
{
    const auto valid = utf8 (R"({"token":"oam_x","email":"a@example.com"})");
    const juce::MemoryBlock otherEntropy ("another program's entropy value!!", 33);

    auto damaged = platform::protectForUser (valid, "x", buildEntropy()).value_or (juce::MemoryBlock());
    ASSERT_GT (damaged.getSize(), 40u);
    damaged[damaged.getSize() - 20] = (char) (damaged[damaged.getSize() - 20] ^ 1);

    struct Case
    {
        const char* what;
        std::optional<juce::MemoryBlock> bytes; // nothing: no file
    };

    const Case cases[] = {
        { "no file", std::nullopt },
        { "empty file", juce::MemoryBlock() },
        { "plain JSON", valid },
        { "other entropy", platform::protectForUser (valid, "x", otherEntropy) },
        { "no entropy", platform::protectForUser (valid, "x", {}) },
        { "damaged blob", damaged },
        { "truncated blob", juce::MemoryBlock (damaged.getData(), 30) },
        { "protected array", platform::protectForUser (utf8 (R"([{"token":"oam_x","email":"a@example.com"}])"), "x", buildEntropy()) },
        { "protected number", platform::protectForUser (utf8 ("42"), "x", buildEntropy()) },
        { "protected garbage", platform::protectForUser (utf8 ("{\"token\":"), "x", buildEntropy()) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sessionFile().deleteFile();

        if (c.bytes.has_value())
        {
            ASSERT_NO_FATAL_FAILURE (writeRaw (sessionFile(), *c.bytes));
        }

        const auto s = loadSession();
        EXPECT_TRUE (s.isEmpty());
        EXPECT_EQ (s.email, "");
        EXPECT_EQ (sessionFile().existsAsFile(), c.bytes.has_value());
    }

    // protected for this program, but without the e-mail: the caller decides
    ASSERT_NO_FATAL_FAILURE (writeRaw (sessionFile(), platform::protectForUser (utf8 (R"({"token":"oam_y"})"), "x", buildEntropy()).value_or (juce::MemoryBlock())));
    EXPECT_EQ (loadSession().token, "oam_y");
    EXPECT_EQ (loadSession().email, "");
}

TEST_F (LocalState, ClearSessionDeletesSessionAndLibrary)
{
    ASSERT_TRUE (saveSession ({ "oam_x", "a@example.com" }));
    saveLibrary (juce::JSON::parse (R"({"products":[]})"), {});
    ASSERT_TRUE (libraryFile().existsAsFile());
    ASSERT_TRUE (settingsFile().getParentDirectory().getChildFile ("keep.txt").replaceWithText ("x"));

    clearSession();
    EXPECT_FALSE (sessionFile().exists());
    EXPECT_FALSE (libraryFile().exists());
    EXPECT_TRUE (loadSession().isEmpty());
    EXPECT_TRUE (dataFolder().getChildFile ("keep.txt").existsAsFile());
    dataFolder().getChildFile ("keep.txt").deleteFile();

    clearSession(); // nothing left to delete
    EXPECT_FALSE (sessionFile().exists());
}

TEST_F (LocalState, LibraryIsOneLineWithTheAnswersAndTheTime)
{
    ASSERT_TRUE (dataFolder().createDirectory().wasOk());
    const auto catalogue = juce::JSON::parse (R"({"products":[{"code":"a","name":"Za\u017c\u00f3\u0142\u0107"}],
        "_account":{"email":"a@example.com"},"big":5000000000})");
    const auto before = juce::Time::currentTimeMillis() / 1000;

    for (const auto& account : { juce::JSON::parse (R"({"email":"a@example.com","name":"Ana"})"), juce::var(), juce::var ("text"), juce::JSON::parse ("[1]") })
    {
        SCOPED_TRACE (juce::JSON::toString (account, true));
        saveLibrary (catalogue, account);

        const auto text = libraryFile().loadFileAsString();
        EXPECT_EQ (text.indexOfAnyOf ("\r\n"), -1);
        EXPECT_NE (bytesOf (libraryFile())[0], (char) 0xef);

        const auto json = juce::JSON::parse (text);
        EXPECT_EQ (juce::JSON::toString (json["catalog"], true), juce::JSON::toString (catalogue, true));
        EXPECT_EQ ((juce::int64) json["catalog"]["big"], 5000000000LL);
        EXPECT_EQ (json["catalog"]["products"][0]["name"].toString(), juce::String::fromUTF8 ("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87"));

        if (account.getDynamicObject() != nullptr)
            EXPECT_EQ (json["account"]["name"].toString(), "Ana");
        else
            EXPECT_TRUE (json.getDynamicObject()->hasProperty ("account") && json["account"].isVoid());

        const auto savedAt = (juce::int64) json["saved_at"];
        EXPECT_TRUE (json["saved_at"].isInt() || json["saved_at"].isInt64());
        EXPECT_GE (savedAt, before);
        EXPECT_LE (savedAt, juce::Time::currentTimeMillis() / 1000);
    }
}

TEST_F (LocalState, SettingsFileRoundTripAndFormat)
{
    EXPECT_EQ (loadSettings(), Settings());

    Settings s;
    s.language = "pl";
    s.launchAtLogin = false;
    s.keepInstallers = true;
    s.orlvaneFolder = "D:\\Audio\\Sounds";
    s.vst3Folder = "E:\\VST3";
    s.lastEmail = "ana@example.com";
    s.welcomed = true;
    ASSERT_TRUE (saveSettings (s));
    EXPECT_EQ (loadSettings(), s);

    const auto bytes = bytesOf (settingsFile());
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_EQ (bytes[0], '{');
    const auto text = bytes.toString();
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_GE (text.indexOf ("\r\n"), 0);
    EXPECT_LT (text.indexOf ("\"language\""), text.indexOf ("\"welcomed\""));
}

TEST_F (LocalState, DamagedSettingsGiveDefaults)
{
    const char* texts[] = { "", "not json", "[]", R"([{"language":"pl"}])", "{\"language\":", "\xff\xfe\x00", "null" };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        ASSERT_NO_FATAL_FAILURE (writeRaw (settingsFile(), juce::MemoryBlock (text, std::strlen (text))));
        EXPECT_EQ (loadSettings(), Settings());
    }

    // a byte-order mark from an editor does not hide the settings
    ASSERT_NO_FATAL_FAILURE (writeRaw (settingsFile(), utf8 (juce::String::fromUTF8 ("\xef\xbb\xbf") + R"({"language":"pl","launch_at_login":0})")));
    EXPECT_EQ (loadSettings().language, "pl");
    EXPECT_FALSE (loadSettings().launchAtLogin);

    ASSERT_NO_FATAL_FAILURE (writeRaw (settingsFile(), utf8 (R"({"language":"EN","launch_at_login":0,"welcomed":1})")));
    const auto s = loadSettings();
    EXPECT_EQ (s.language, "auto");
    EXPECT_FALSE (s.launchAtLogin);
    EXPECT_TRUE (s.welcomed);

    // the next save writes a complete file
    ASSERT_TRUE (saveSettings (s));
    EXPECT_EQ (parseSettings (settingsFile().loadFileAsString()), s);
    EXPECT_TRUE (juce::JSON::parse (settingsFile().loadFileAsString()).getDynamicObject()->hasProperty ("vst3_folder"));
}

TEST_F (LocalState, AFailedWriteLeavesTheOldFile)
{
    Settings first;
    first.lastEmail = "first@example.com";
    ASSERT_TRUE (saveSettings (first));
    const auto before = bytesOf (settingsFile());
    const auto namesBefore = namesIn (dataFolder());

    Settings second;
    second.lastEmail = "second@example.com";

    // a file made read-only cannot be replaced
    ASSERT_TRUE (settingsFile().setReadOnly (true));
    EXPECT_FALSE (saveSettings (second));
    settingsFile().setReadOnly (false);

    EXPECT_EQ (bytesOf (settingsFile()), before);
    EXPECT_EQ (loadSettings(), first);
    EXPECT_EQ (namesIn (dataFolder()), namesBefore); // no temporary left behind

    // a folder in the file's place, or no folder to write into
    const auto blocked = dataFolder().getChildFile ("blocked.json");
    ASSERT_TRUE (blocked.getChildFile ("inner").createDirectory().wasOk());
    EXPECT_FALSE (replaceFileContent (blocked, "{}"));
    EXPECT_TRUE (blocked.getChildFile ("inner").isDirectory());
    blocked.deleteRecursively();

    EXPECT_FALSE (replaceFileContent (dataFolder().getChildFile ("missing folder").getChildFile ("x.json"), "{}"));
    EXPECT_FALSE (dataFolder().getChildFile ("missing folder").exists());
    EXPECT_FALSE (replaceFileContent (juce::File(), "{}"));

    // what a write cut short by a crash leaves: a partial temporary next to the intact file
    const auto leftover = dataFolder().getChildFile (".settings_temp1a2b3c4d.json");
    ASSERT_TRUE (leftover.replaceWithText ("{\"language\":\"pl\",\"last_em"));
    EXPECT_EQ (loadSettings(), first);

    ASSERT_TRUE (saveSettings (second));
    EXPECT_EQ (loadSettings(), second);
    leftover.deleteFile();
}

TEST_F (LocalState, EmptyContentReplacesRatherThanDeletes)
{
    const auto file = dataFolder().getChildFile ("empty-test.json");
    ASSERT_TRUE (dataFolder().createDirectory().wasOk());
    ASSERT_TRUE (replaceFileContent (file, "old"));
    ASSERT_TRUE (replaceFileContent (file, juce::String()));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    file.deleteFile();
}

TEST_F (LocalState, RelativeFoldersAreStoredButTheDefaultsAreRecorded)
{
    Settings s;
    s.orlvaneFolder = "Audio\\Sounds";
    s.vst3Folder = "relative\\vst3";
    ASSERT_TRUE (saveSettings (s));

    const auto stored = juce::JSON::parse (settingsFile().loadFileAsString());
    EXPECT_EQ (stored["vst3_folder"].toString(), "relative\\vst3");
    EXPECT_EQ (stored["orlvane_folder"].toString(), "Audio\\Sounds");

    const auto locations = juce::JSON::parse (locationsFile().loadFileAsString());
    EXPECT_EQ (locations["vst3_folder"].toString(), defaultVst3Folder().getFullPathName());
    EXPECT_EQ (locations["orlvane_folder"].toString(), defaultOrlvaneFolder().getFullPathName());

    s.vst3Folder = "D:\\Plug-Ins\\VST3";
    ASSERT_TRUE (saveSettings (s));
    EXPECT_EQ (juce::JSON::parse (locationsFile().loadFileAsString())["vst3_folder"].toString(), "D:\\Plug-Ins\\VST3");
}
} // namespace dorva
