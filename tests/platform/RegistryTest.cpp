#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace dorva::platform
{
namespace
{
    // A key of its own under the hive, removed again with everything in it.
    class RegistryTest : public ::testing::Test
    {
    protected:
        const juce::String key = "Software\\Orlvane Audio Test " + juce::Uuid().toDashedString();
        const juce::String classKey = "orlvane-test-" + juce::Uuid().toString();

        void TearDown() override
        {
            for (auto hive : { RegistryHive::currentUser, RegistryHive::localMachine })
            {
                deleteRegistryKey (hive, key);
                deleteRegistryKey (hive, "Software\\Classes\\" + classKey);
                EXPECT_FALSE (registryKeyExists (hive, key));
            }
        }
    };
} // namespace

TEST_F (RegistryTest, StringValuesRoundTrip)
{
    struct Case
    {
        const char* name;
        const char* utf8Value;
    };

    const Case cases[] = {
        { "", "the default value" },
        { "Plain", "C:\\Program Files\\Orlvane Audio\\x.exe" },
        { "Empty", "" },
        { "Quoted", "\"C:\\a b\\c.exe\" \"%1\"" },
        { "Polski \xc5\xbc\xc3\xb3\xc5\x82w", "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84 \xf0\x9f\x8e\xb9" },
    };

    for (auto hive : { RegistryHive::currentUser, RegistryHive::localMachine })
    {
        for (const auto& c : cases)
        {
            const auto name = juce::String::fromUTF8 (c.name);
            const auto value = juce::String::fromUTF8 (c.utf8Value);
            SCOPED_TRACE (name);

            EXPECT_FALSE (readRegistryString (hive, key, name, 512).has_value());
            ASSERT_TRUE (writeRegistryString (hive, key + "\\sub\\deeper", name, value));
            EXPECT_EQ (readRegistryString (hive, key + "\\sub\\deeper", name, 512).value_or ("<none>"), value);

            // replacing keeps one value
            ASSERT_TRUE (writeRegistryString (hive, key + "\\sub\\deeper", name, value + "2"));
            EXPECT_EQ (readRegistryString (hive, key + "\\sub\\deeper", name, 512).value_or ("<none>"), value + "2");
        }
    }
}

TEST_F (RegistryTest, ReadsOnlyStringsThatFitTheBuffer)
{
    const auto hive = RegistryHive::currentUser;
    ASSERT_TRUE (writeRegistryString (hive, key, "Text", "abcdefg")); // 16 bytes with the terminating zero

    EXPECT_EQ (readRegistryString (hive, key, "Text", 16).value_or ("<none>"), "abcdefg");
    EXPECT_FALSE (readRegistryString (hive, key, "Text", 15).has_value());
    EXPECT_FALSE (readRegistryString (hive, key, "Text", 0).has_value());

    // another type is not a string, whatever its size
    ASSERT_TRUE (juce::WindowsRegistry::setValue ("HKEY_CURRENT_USER\\" + key + "\\Number", (juce::uint32) 7));
    EXPECT_FALSE (readRegistryString (hive, key, "Number", 512).has_value());
    ASSERT_TRUE (juce::WindowsRegistry::setValue ("HKEY_CURRENT_USER\\" + key + "\\Binary", juce::MemoryBlock ("ab", 2)));
    EXPECT_FALSE (readRegistryString (hive, key, "Binary", 512).has_value());

    EXPECT_FALSE (readRegistryString (hive, key + "\\missing", "Text", 512).has_value());
    EXPECT_FALSE (readRegistryString (hive, key, "missing", 512).has_value());

    // long values, around the sizes of a receipt's limit
    for (const int chars : { 2047, 2048, 5000, 131071 })
    {
        SCOPED_TRACE (chars);
        const auto text = juce::String::repeatedString (juce::String::fromUTF8 ("r\xc3\xb3"), chars / 2) + (chars % 2 == 1 ? "x" : "");
        const auto bytes = (size_t) (chars + 1) * sizeof (wchar_t);
        ASSERT_TRUE (writeRegistryString (hive, key, "Long", text));

        EXPECT_EQ (readRegistryString (hive, key, "Long", bytes).value_or ("<none>"), text);
        EXPECT_EQ (readRegistryString (hive, key, "Long", 262144).value_or ("<none>"), text);
        EXPECT_FALSE (readRegistryString (hive, key, "Long", bytes - 1).has_value());
    }
}

TEST_F (RegistryTest, DeletesValuesAndWholeKeys)
{
    const auto hive = RegistryHive::currentUser;
    ASSERT_TRUE (writeRegistryString (hive, key, "A", "1"));
    ASSERT_TRUE (writeRegistryString (hive, key, "B", "2"));
    ASSERT_TRUE (writeRegistryString (hive, key + "\\child\\grandchild", "C", "3"));

    EXPECT_TRUE (deleteRegistryValue (hive, key, "A"));
    EXPECT_FALSE (readRegistryString (hive, key, "A", 512).has_value());
    EXPECT_EQ (readRegistryString (hive, key, "B", 512).value_or (""), "2");
    EXPECT_TRUE (deleteRegistryValue (hive, key, "A")); // already gone
    EXPECT_TRUE (deleteRegistryValue (hive, key + "\\no such key", "A"));

    EXPECT_TRUE (deleteRegistryKey (hive, key + "\\child"));
    EXPECT_FALSE (registryKeyExists (hive, key + "\\child"));
    EXPECT_TRUE (registryKeyExists (hive, key));
    EXPECT_TRUE (deleteRegistryKey (hive, key + "\\child")); // already gone

    EXPECT_FALSE (deleteRegistryKey (hive, ""));
    EXPECT_FALSE (deleteRegistryKey (hive, "\\"));
    EXPECT_TRUE (registryKeyExists (hive, "Software"));
}

TEST_F (RegistryTest, EnumeratesSubkeysWithinTheLimits)
{
    const auto hive = RegistryHive::localMachine;
    const auto longName = juce::String::repeatedString ("x", 130);

    for (auto name : { juce::String ("alpha"), juce::String ("beta"), longName, juce::String ("gamma") })
        ASSERT_TRUE (writeRegistryString (hive, key + "\\" + name, "receipt", "{}"));

    auto names = registrySubkeyNames (hive, key, 1024, 127);
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "alpha,beta,gamma");

    names = registrySubkeyNames (hive, key, 1024, 256);
    EXPECT_TRUE (names.contains (longName));
    EXPECT_EQ (names.size(), 4);

    EXPECT_EQ (registrySubkeyNames (hive, key, 2, 256).size(), 2);
    EXPECT_TRUE (registrySubkeyNames (hive, key, 0, 256).isEmpty());
    EXPECT_TRUE (registrySubkeyNames (hive, key + "\\missing", 1024, 127).isEmpty());
}

TEST_F (RegistryTest, UsesTheSixtyFourBitView)
{
    ASSERT_TRUE (writeRegistryString (RegistryHive::localMachine, key, "View", "64"));

    const auto path = "HKEY_LOCAL_MACHINE\\" + key + "\\View";
    EXPECT_TRUE (juce::WindowsRegistry::valueExists (path, juce::WindowsRegistry::WoW64_64bit));
    EXPECT_FALSE (juce::WindowsRegistry::valueExists (path, juce::WindowsRegistry::WoW64_32bit));
}

TEST_F (RegistryTest, ClassesRootShowsTheUsersClassesOverTheMachines)
{
    const auto command = classKey + "\\shell\\open\\command";
    const auto read = [&]
    { return readRegistryString (RegistryHive::classesRoot, command, {}, 512).value_or ("<none>"); };

    EXPECT_FALSE (registryKeyExists (RegistryHive::classesRoot, classKey));
    EXPECT_EQ (read(), "<none>");

    ASSERT_TRUE (writeRegistryString (RegistryHive::localMachine, "Software\\Classes\\" + command, {}, "machine"));
    EXPECT_TRUE (registryKeyExists (RegistryHive::classesRoot, classKey));
    EXPECT_EQ (read(), "machine");

    ASSERT_TRUE (writeRegistryString (RegistryHive::currentUser, "Software\\Classes\\" + command, {}, "user"));
    EXPECT_EQ (read(), "user");

    EXPECT_TRUE (deleteRegistryKey (RegistryHive::localMachine, "Software\\Classes\\" + classKey));
    EXPECT_EQ (read(), "user");
}
} // namespace dorva::platform
