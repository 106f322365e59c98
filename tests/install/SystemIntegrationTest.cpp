
#include "install/SystemIntegration.h"
#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "platform/Environment.h"
#include "platform/ExecutablePath.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

// The current user's registry and folders of the Wine prefix; every test puts back what it
// changed.
namespace dorva
{
namespace
{
    using platform::RegistryHive;

    const juce::String runKey ("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    const juce::String schemeKey ("Software\\Classes\\orlvane");
    const char* const schemeKeys[] = { "", "\\DefaultIcon", "\\shell\\open\\command" };

    std::optional<juce::String> read (RegistryHive hive, const juce::String& key, const juce::String& value)
    {
        return platform::readRegistryString (hive, key, value, 65536);
    }

    // The registry values these operations write, as they were, and put back afterwards.
    class SavedRegistry
    {
    public:
        SavedRegistry()
        {
            for (const auto* name : { "Orlvane Audio Manager", "Orlvane Dorva" })
                runValues[name] = read (RegistryHive::currentUser, runKey, name);

            schemeExisted = platform::registryKeyExists (RegistryHive::currentUser, schemeKey);
            schemeValues[""] = read (RegistryHive::currentUser, schemeKey, {});
            schemeValues["URL Protocol"] = read (RegistryHive::currentUser, schemeKey, "URL Protocol");

            for (const auto* sub : { "\\DefaultIcon", "\\shell\\open\\command" })
                schemeValues[sub] = read (RegistryHive::currentUser, schemeKey + sub, {});
        }

        ~SavedRegistry()
        {
            for (const auto& [name, value] : runValues)
            {
                if (value.has_value())
                    platform::writeRegistryString (RegistryHive::currentUser, runKey, name, *value);
                else
                    platform::deleteRegistryValue (RegistryHive::currentUser, runKey, name);
            }

            platform::deleteRegistryKey (RegistryHive::currentUser, schemeKey);

            if (! schemeExisted)
                return;

            for (const auto& [name, value] : schemeValues)
            {
                if (! value.has_value())
                    continue;

                if (name.startsWith ("\\"))
                    platform::writeRegistryString (RegistryHive::currentUser, schemeKey + name, {}, *value);
                else
                    platform::writeRegistryString (RegistryHive::currentUser, schemeKey, name, *value);
            }
        }

    private:
        std::map<juce::String, std::optional<juce::String>> runValues, schemeValues;
        bool schemeExisted = false;
    };

    class SystemIntegration : public ::testing::Test
    {
    protected:
        SavedRegistry savedRegistry;
        const juce::String exe = platform::executablePath();
        juce::TemporaryFile scratch { "orlvane-test" };

        void SetUp() override
        {
            ASSERT_TRUE (exe.endsWithIgnoreCase ("install_system_tests.exe"));
            ASSERT_TRUE (scratch.getFile().createDirectory().wasOk());
        }

        void TearDown() override
        {
            scratch.getFile().deleteRecursively();
        }

        static void registerCommand (const juce::String& command)
        {
            platform::deleteRegistryKey (RegistryHive::currentUser, schemeKey);
            ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, schemeKey + "\\shell\\open\\command", {}, command));
            ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, schemeKey, {}, "URL:Another"));
        }

        static juce::String command()
        {
            return read (RegistryHive::currentUser, schemeKey + "\\shell\\open\\command", {}).value_or ("<none>");
        }

        // an environment variable changed for one test only
        struct ScopedEnvironment
        {
            ScopedEnvironment (const char* n, const char* value)
                : name (n)
                , old (platform::environmentVariable (n))
            {
                _putenv_s (name, value);
            }

            ~ScopedEnvironment()
            {
                _putenv_s (name, old.value_or ("").toRawUTF8());
            }

            const char* name;
            std::optional<juce::String> old;
        };
    };
} // namespace

TEST_F (SystemIntegration, LaunchAtLoginWritesAndRemovesTheRunValue)
{
    ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, runKey, "Orlvane Audio Manager", "\"C:\\Old place\\manager.exe\" --background"));

    setLaunchAtLogin (true);
    EXPECT_EQ (read (RegistryHive::currentUser, runKey, "Orlvane Audio Manager").value_or ("<none>"), "\"" + exe + "\" --background");

    setLaunchAtLogin (true);
    EXPECT_EQ (read (RegistryHive::currentUser, runKey, "Orlvane Audio Manager").value_or ("<none>"), "\"" + exe + "\" --background");

    // a value left from an earlier run goes when the setting is off
    setLaunchAtLogin (false);
    EXPECT_FALSE (read (RegistryHive::currentUser, runKey, "Orlvane Audio Manager").has_value());
    setLaunchAtLogin (false);
    EXPECT_FALSE (read (RegistryHive::currentUser, runKey, "Orlvane Audio Manager").has_value());
}

TEST_F (SystemIntegration, LinkSchemeIsWrittenForTheRunningProgram)
{
    platform::deleteRegistryKey (RegistryHive::currentUser, schemeKey);
    registerLinkScheme();

    EXPECT_EQ (read (RegistryHive::currentUser, schemeKey, {}).value_or ("<none>"), "URL:Orlvane Audio Manager");
    EXPECT_EQ (read (RegistryHive::currentUser, schemeKey, "URL Protocol").value_or ("<none>"), "");
    EXPECT_EQ (read (RegistryHive::currentUser, schemeKey + "\\DefaultIcon", {}).value_or ("<none>"), "\"" + exe + "\",0");
    EXPECT_EQ (command(), "\"" + exe + "\" \"%1\"");
    EXPECT_EQ (linkSchemeProgram(), exe);

    // the registration now names an existing file: left as it is
    registerLinkScheme();
    EXPECT_EQ (command(), "\"" + exe + "\" \"%1\"");
}

TEST_F (SystemIntegration, LinkSchemeOfAnExistingProgramIsKept)
{
    const auto other = scratch.getFile().getChildFile ("Other Copy").getChildFile ("OrlvaneAudioManager.exe");
    ASSERT_TRUE (other.create().wasOk());
    const auto otherCommand = "\"" + other.getFullPathName() + "\" \"%1\"";

    ASSERT_NO_FATAL_FAILURE (registerCommand (otherCommand));
    registerLinkScheme();
    EXPECT_EQ (command(), otherCommand);
    EXPECT_EQ (read (RegistryHive::currentUser, schemeKey, {}).value_or ("<none>"), "URL:Another");

    // once that program is gone, the running one takes over
    ASSERT_TRUE (other.deleteFile());
    registerLinkScheme();
    EXPECT_EQ (command(), "\"" + exe + "\" \"%1\"");
    EXPECT_EQ (read (RegistryHive::currentUser, schemeKey, {}).value_or ("<none>"), "URL:Orlvane Audio Manager");
}

TEST_F (SystemIntegration, LinkSchemeWithoutAUsableProgramIsReplaced)
{
    const auto folder = scratch.getFile().getFullPathName();

    for (const auto& stale : { juce::String ("C:\\nowhere\\manager.exe \"%1\""), // no quotes
                               juce::String ("\"relative\\manager.exe\" \"%1\""), // not absolute
                               juce::String ("\"\" \"%1\""), // empty
                               juce::String ("\"C:\\only one quote.exe"),
                               "\"" + folder + "\" \"%1\"", // a folder, not a file
                               juce::String() })
    {
        SCOPED_TRACE (stale);
        ASSERT_NO_FATAL_FAILURE (registerCommand (stale));
        registerLinkScheme();
        EXPECT_EQ (command(), "\"" + exe + "\" \"%1\"");
    }
}

TEST_F (SystemIntegration, LegacyFolderMovesOnlyWhenAlone)
{
    const auto vendor = scratch.getFile();
    const auto current = vendor.getChildFile ("Manager");
    const auto legacy = vendor.getChildFile ("Dorva");

    // only the old folder: moved with its contents
    ASSERT_TRUE (legacy.getChildFile ("Logs").createDirectory().wasOk());
    ASSERT_TRUE (legacy.getChildFile ("Logs").getChildFile ("manager.log").replaceWithText ("old log"));
    ASSERT_TRUE (legacy.getChildFile ("settings.json").replaceWithText ("{\"language\":\"pl\"}"));
    EXPECT_TRUE (migrateLegacyFolder (vendor));
    EXPECT_FALSE (legacy.exists());
    EXPECT_EQ (current.getChildFile ("settings.json").loadFileAsString(), "{\"language\":\"pl\"}");
    EXPECT_EQ (current.getChildFile ("Logs").getChildFile ("manager.log").loadFileAsString(), "old log");

    // both: nothing moves
    ASSERT_TRUE (legacy.createDirectory().wasOk());
    ASSERT_TRUE (legacy.getChildFile ("settings.json").replaceWithText ("{}"));
    EXPECT_FALSE (migrateLegacyFolder (vendor));
    EXPECT_EQ (legacy.getChildFile ("settings.json").loadFileAsString(), "{}");
    EXPECT_EQ (current.getChildFile ("settings.json").loadFileAsString(), "{\"language\":\"pl\"}");

    // a plain file named like the new folder is not replaced
    ASSERT_TRUE (current.deleteRecursively());
    ASSERT_TRUE (current.replaceWithText ("a file"));
    EXPECT_FALSE (migrateLegacyFolder (vendor));
    EXPECT_EQ (current.loadFileAsString(), "a file");
    EXPECT_TRUE (legacy.isDirectory());

    // an old "folder" that is a file, and nothing at all
    ASSERT_TRUE (current.deleteFile() && legacy.deleteRecursively());
    ASSERT_TRUE (legacy.replaceWithText ("not a folder"));
    EXPECT_FALSE (migrateLegacyFolder (vendor));
    EXPECT_FALSE (current.exists());
    ASSERT_TRUE (legacy.deleteFile());
    EXPECT_FALSE (migrateLegacyFolder (vendor));
    EXPECT_FALSE (migrateLegacyFolder (juce::File()));
}

TEST_F (SystemIntegration, LegacyFolderMovesOverALogThatAStartMadeFirst)
{
    const auto vendor = scratch.getFile();
    const auto current = vendor.getChildFile ("Manager");
    const auto legacy = vendor.getChildFile ("Dorva");
    const auto log = [] (const juce::File& folder)
    { return folder.getChildFile ("Logs").getChildFile ("manager.log"); };

    struct Case
    {
        const char* what;
        std::function<void()> besideTheLog;
        bool moves;
    };

    const Case cases[] = {
        { "only the log", [] {}, true },
        { "the log and the user's settings", [&]
          { current.getChildFile ("settings.json").replaceWithText ("{}"); },
          false },
        { "another file beside the log", [&]
          { current.getChildFile ("Logs").getChildFile ("other.txt").replaceWithText ("x"); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (current.deleteRecursively() && legacy.deleteRecursively());
        ASSERT_TRUE (log (legacy).getParentDirectory().createDirectory().wasOk() && log (legacy).replaceWithText ("old\r\n"));
        ASSERT_TRUE (legacy.getChildFile ("session.dat").replaceWithText ("session"));
        ASSERT_TRUE (log (current).getParentDirectory().createDirectory().wasOk() && log (current).replaceWithText ("early\r\n"));
        c.besideTheLog();

        EXPECT_EQ (migrateLegacyFolder (vendor), c.moves);
        EXPECT_EQ (legacy.exists(), ! c.moves);
        EXPECT_EQ (current.getChildFile ("session.dat").existsAsFile(), c.moves);
        EXPECT_EQ (log (current).loadFileAsString(), c.moves ? "old\r\nearly\r\n" : "early\r\n");
        EXPECT_EQ (vendor.findChildFiles (juce::File::findFilesAndDirectories, false).size(), c.moves ? 1 : 2) << "nothing set aside stays";
    }
}

TEST_F (SystemIntegration, MigrationRemovesTheOldRunValue)
{
    const auto hadData = dataFolder().exists();
    ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, runKey, "Orlvane Dorva", "\"C:\\old\\dorva.exe\""));

    migrateLegacyState();
    EXPECT_FALSE (read (RegistryHive::currentUser, runKey, "Orlvane Dorva").has_value());
    EXPECT_EQ (dataFolder().exists(), hadData);

    migrateLegacyState(); // already gone
    EXPECT_FALSE (read (RegistryHive::currentUser, runKey, "Orlvane Dorva").has_value());
}

TEST_F (SystemIntegration, DefaultFolders)
{
    EXPECT_EQ (defaultVst3Folder().getFullPathName(),
               platform::knownFolderPath (platform::KnownFolder::programFiles) + "\\Common Files\\VST3");
    EXPECT_TRUE (defaultVst3Folder().getFullPathName().startsWithIgnoreCase ("C:\\Program Files\\"));

    const auto drive = platform::environmentVariable ("SystemDrive").value_or ("");
    EXPECT_EQ (defaultOrlvaneFolder().getFullPathName(), drive + "\\Orlvane Audio");

    {
        ScopedEnvironment d ("SystemDrive", "D:");
        EXPECT_EQ (defaultOrlvaneFolder().getFullPathName(), "D:\\Orlvane Audio");
    }

    {
        ScopedEnvironment odd ("SystemDrive", "D");
        EXPECT_EQ (defaultOrlvaneFolder().getFullPathName(), "C:\\Orlvane Audio");
    }

    {
        ScopedEnvironment unset ("SystemDrive", "");
        EXPECT_FALSE (platform::environmentVariable ("SystemDrive").has_value());
        EXPECT_EQ (defaultOrlvaneFolder().getFullPathName(), "C:\\Orlvane Audio");
    }

    EXPECT_EQ (platform::environmentVariable ("SystemDrive").value_or (""), drive);
}

TEST_F (SystemIntegration, EffectiveFolders)
{
    struct Case
    {
        const char* setting;
        const char* folder; // nullptr: the default
    };

    const Case cases[] = {
        { "", nullptr },
        { "Audio\\Sounds", nullptr },
        { "relative", nullptr },
        { ".\\here", nullptr },
        { "D:\\Audio\\Sounds", "D:\\Audio\\Sounds" },
        { "D:\\Audio\\Sounds\\", "D:\\Audio\\Sounds" },
        { "d:/Audio/Sounds", "d:\\Audio\\Sounds" },
        { "E:\\Orlvane Audio\\..\\Elsewhere", "E:\\Elsewhere" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        Settings s;
        s.orlvaneFolder = c.setting;
        s.vst3Folder = c.setting;
        const auto orlvane = c.folder != nullptr ? juce::String (c.folder) : defaultOrlvaneFolder().getFullPathName();
        const auto vst3 = c.folder != nullptr ? juce::String (c.folder) : defaultVst3Folder().getFullPathName();
        EXPECT_EQ (effectiveOrlvaneFolder (s).getFullPathName(), orlvane);
        EXPECT_EQ (effectiveVst3Folder (s).getFullPathName(), vst3);
        EXPECT_EQ (isStandardVst3 (s), c.folder == nullptr);
    }

    // a path from the root of the current drive is absolute too
    Settings rooted;
    rooted.orlvaneFolder = "\\Audio";
    EXPECT_TRUE (effectiveOrlvaneFolder (rooted).getFullPathName().endsWith (":\\Audio"));

    // the default written another way is still the standard folder
    Settings same;
    same.vst3Folder = defaultVst3Folder().getFullPathName().toUpperCase();
    EXPECT_TRUE (isStandardVst3 (same));
    same.vst3Folder = defaultVst3Folder().getFullPathName().toLowerCase() + "\\";
    EXPECT_TRUE (isStandardVst3 (same));
    same.vst3Folder = defaultVst3Folder().getFullPathName() + " (2)";
    EXPECT_FALSE (isStandardVst3 (same));
}

TEST_F (SystemIntegration, LocationsFileIsWrittenOnlyWhenItChanges)
{
    const auto file = locationsFile();
    EXPECT_EQ (file.getParentDirectory(), vendorRoamingFolder());
    EXPECT_EQ (dataFolder().getParentDirectory(), file.getParentDirectory());
    file.deleteFile();

    const juce::File vendor ("D:\\Audio \"Sounds\"");
    const juce::File vst3 (juce::String::fromUTF8 ("E:\\Wtyczki\\Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87"));
    writeLocations (vendor, vst3);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_EQ (bytes[0], '{');

    const auto text = bytes.toString();
    EXPECT_GE (text.indexOf ("\r\n"), 0);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_LT (text.indexOf ("\"orlvane_folder\""), text.indexOf ("\"vst3_folder\""));
    EXPECT_LT (text.indexOf ("\"vst3_folder\""), text.indexOf ("\"written_by\""));

    const auto json = juce::JSON::parse (text);
    EXPECT_EQ (json["orlvane_folder"].toString(), "D:\\Audio \"Sounds\"");
    EXPECT_EQ (json["vst3_folder"].toString(), vst3.getFullPathName());
    EXPECT_EQ (json["written_by"].toString(), "Orlvane Audio Manager");

    // the same folders again: the file is not touched
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    ASSERT_TRUE (file.setLastModificationTime (longAgo));
    writeLocations (vendor, vst3);
    EXPECT_EQ (file.getLastModificationTime(), longAgo);

    // saving unchanged settings twice writes it once
    {
        Settings s;
        s.vst3Folder = "F:\\VST3";
        ASSERT_TRUE (saveSettings (s));
        EXPECT_NE (file.getLastModificationTime(), longAgo);
        EXPECT_EQ (juce::JSON::parse (file.loadFileAsString())["vst3_folder"].toString(), "F:\\VST3");

        ASSERT_TRUE (file.setLastModificationTime (longAgo));
        ASSERT_TRUE (saveSettings (s));
        EXPECT_EQ (file.getLastModificationTime(), longAgo);

        s.lastEmail = "other@example.com"; // not a folder: locations unchanged
        ASSERT_TRUE (saveSettings (s));
        EXPECT_EQ (file.getLastModificationTime(), longAgo);
    }

    // a damaged file is replaced
    ASSERT_TRUE (file.replaceWithText ("garbage"));
    writeLocations (vendor, vst3);
    EXPECT_EQ (juce::JSON::parse (file.loadFileAsString())["written_by"].toString(), "Orlvane Audio Manager");
}
} // namespace dorva
