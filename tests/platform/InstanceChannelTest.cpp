#include "platform/InstanceChannel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dorva::platform
{
namespace
{
    const juce::String user = "S-1-5-21-3623811015-3361044348-30300820-1013";

    /** The text a message carries, or "<none>". */
    juce::String textOf (const juce::MemoryBlock& message)
    {
        const auto size = instanceMessagePayloadSize (message.getData(), message.getSize());

        if (! size.has_value() || *size != message.getSize() - instanceMessageHeaderSize)
            return "<none>";

        return instanceMessageText (static_cast<const char*> (message.getData()) + instanceMessageHeaderSize, *size).value_or ("<none>");
    }

    juce::MemoryBlock bytes (const std::string& text)
    {
        return juce::MemoryBlock (text.data(), text.size());
    }
} // namespace

TEST (InstanceChannel, NamesOfLockAndPipe)
{
    struct Case
    {
        const char* application;
        juce::String sid;
        juce::uint32 session;
        const char* object;
    };

    const Case cases[] = {
        { "Orlvane Audio Manager", user, 1, "Orlvane_20Audio_20Manager-S-1-5-21-3623811015-3361044348-30300820-1013-s1" },
        { "Orlvane Audio Manager", "S-1-5-18", 0, "Orlvane_20Audio_20Manager-S-1-5-18-s0" },
        { "a-b_c.d", "S-1-2-3", 4294967295u, "a_2db_5fc.d-S-1-2-3-s4294967295" },
        { "back\\slash", "S-1-2-3", 7, "back_5cslash-S-1-2-3-s7" },
        { "\xc5\xbc", "S-1-2-3", 7, "_c5_bc-S-1-2-3-s7" },
    };

    for (const auto& c : cases)
    {
        const auto application = juce::String::fromUTF8 (c.application);
        const InstanceIdentity identity { c.sid, c.session };
        EXPECT_EQ (instanceObjectName (application, identity), c.object) << c.application;
        EXPECT_EQ (instanceLockName (application, identity), "Local\\" + juce::String (c.object));
        EXPECT_EQ (instancePipeName (application, identity), "\\\\.\\pipe\\" + juce::String (c.object));
    }
}

TEST (InstanceChannel, DifferentProgramsUsersAndSessionsNeverShareANameAndNoneHoldsASeparator)
{
    // near misses of each other: a SID that is another's prefix, a session that continues a
    // SID's last group, names that differ only in what the encoding replaces
    const std::pair<const char*, InstanceIdentity> owners[] = {
        { "Orlvane Audio Manager", { user, 1 } },
        { "Orlvane Audio Manager", { user, 2 } },
        { "Orlvane Audio Manager", { user + "0", 1 } },
        { "Orlvane Audio Manager", { "S-1-5-21-3623811015-3361044348-30300820-101", 31 } },
        { "Orlvane Audio Manager", { "S-1-5-21-3623811015-3361044348-30300820-1014", 1 } },
        { "Orlvane Audio Manager", { "S-1-5-18", 1 } },
        { "Orlvane_Audio Manager", { user, 1 } },
        { "Orlvane_20Audio Manager", { user, 1 } },
        { "OrlvaneAudioManager", { user, 1 } },
        { "Orlvane Audio Manager-S-1-5-18", { "S-1-5-18", 1 } },
    };

    std::set<std::string> names;

    for (const auto& [application, identity] : owners)
    {
        const auto object = instanceObjectName (application, identity);
        ASSERT_TRUE (object.isNotEmpty()) << application;
        EXPECT_FALSE (object.containsChar ('\\')) << object;
        EXPECT_EQ (object.fromFirstOccurrenceOf ("-", false, false), identity.userSid + "-s" + juce::String (identity.sessionId)) << object;
        names.insert (object.toStdString());
    }

    EXPECT_EQ (names.size(), std::size (owners));
}

TEST (InstanceChannel, ATextThatIsNotASidGivesNoNamesAndNoDescriptor)
{
    // the SID goes into an SDDL text: anything but digits and dashes could add access entries
    const char* notSids[] = {
        "",
        "S-",
        "S-1",
        "S-1-",
        "S-1-5-",
        "S--1-5",
        "s-1-5-18",
        " S-1-5-18",
        "S-1-5-18 ",
        "S-1-5-x",
        "S-1-5-18\\x",
        "S-1-5-18)(A;;GA;;;WD",
        "S-1-5-18-(A;;GA;;;WD)",
        "WD",
        "S-1-\xd9\xa1",
    };

    for (const auto* text : notSids)
    {
        const InstanceIdentity identity { juce::String::fromUTF8 (text), 1 };
        EXPECT_TRUE (instanceObjectName ("Orlvane Audio Manager", identity).isEmpty()) << text;
        EXPECT_TRUE (instanceLockName ("Orlvane Audio Manager", identity).isEmpty()) << text;
        EXPECT_TRUE (instancePipeName ("Orlvane Audio Manager", identity).isEmpty()) << text;
        EXPECT_TRUE (instanceObjectSecurity (identity.userSid).isEmpty()) << text;
    }

    EXPECT_TRUE (instanceObjectName ("", { user, 1 }).isEmpty()) << "no program name";

    // the longest SID there is (a 48-bit authority, 15 sub-authorities) still names a pipe
    juce::String longest = "S-1-281474976710655";

    for (int i = 0; i < 15; ++i)
        longest << "-4294967295";

    const auto pipe = instancePipeName ("Orlvane Audio Manager", { longest, 4294967295u });
    EXPECT_TRUE (pipe.isNotEmpty());
    EXPECT_LE (pipe.length(), 256) << "the longest name of a pipe";
    EXPECT_TRUE (instancePipeName ("Orlvane Audio Manager", { longest + "-1", 1 }).isEmpty()) << "16 sub-authorities";
}

TEST (InstanceChannel, TheDescriptorAdmitsOnlyTheUserAndTheSystem)
{
    EXPECT_EQ (instanceObjectSecurity (user), "O:" + user + "D:P(A;;GA;;;SY)(A;;GA;;;" + user + ")");
}

TEST (InstanceChannel, CommandLinesRoundTripThroughTheirMessages)
{
    const juce::String lines[] = {
        "",
        "--background",
        "orlvane://product/abc?x=1&y=%22two%22",
        "\"C:\\Program Files\\Orlvane Audio\\Manager.exe\" \"orlvane://open?q=\\\"quoted\\\"\"",
        juce::String::fromUTF8 ("Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 \xe2\x98\x83 \xf0\x9d\x84\x9e"),
        "\t two\r\nlines ",
        juce::String::repeatedString ("a", (int) maxInstanceMessageBytes),
    };

    for (const auto& line : lines)
    {
        const auto message = frameInstanceMessage (line);
        ASSERT_TRUE (message.has_value()) << line.substring (0, 40);
        EXPECT_EQ (message->getSize(), instanceMessageHeaderSize + line.getNumBytesAsUTF8());
        EXPECT_EQ (textOf (*message), line);
    }

    // the layout: "orl1", the length in little-endian order, the UTF-8
    EXPECT_EQ (*frameInstanceMessage (juce::String::fromUTF8 ("a \xc5\xbc")), bytes (std::string ("orl1\x04\0\0\0a \xc5\xbc", 12)));
    EXPECT_EQ (frameInstanceMessage (juce::String::repeatedString ("a", 300))->getSize(), 308u);
    EXPECT_EQ (static_cast<const char*> (frameInstanceMessage (juce::String::repeatedString ("a", 300))->getData())[5], 1);

    // one byte over the limit, also when the limit is reached by many-byte characters
    EXPECT_FALSE (frameInstanceMessage (juce::String::repeatedString ("a", (int) maxInstanceMessageBytes + 1)).has_value());
    EXPECT_FALSE (frameInstanceMessage (juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x98\x83"), (int) maxInstanceMessageBytes / 3 + 1)).has_value());
}

TEST (InstanceChannel, HeadersThatAreNotOursOrAnnounceTooMuchAreRefused)
{
    struct Case
    {
        std::string header;
        std::optional<size_t> size;
    };

    const Case cases[] = {
        { std::string ("orl1\0\0\0\0", 8), 0 },
        { std::string ("orl1\x10\0\0\0", 8), 16 },
        { std::string ("orl1\0\0\1\0", 8), maxInstanceMessageBytes },
        { std::string ("orl1\1\0\1\0", 8), std::nullopt }, // one over
        { std::string ("orl1\xff\xff\xff\xff", 8), std::nullopt },
        { std::string ("orl1\0\0\0\x01", 8), std::nullopt }, // 16 MiB: big-endian read would give 1
        { std::string ("orl2\x10\0\0\0", 8), std::nullopt },
        { std::string ("ORL1\x10\0\0\0", 8), std::nullopt },
        { std::string ("GET / HT", 8), std::nullopt },
        { std::string ("orl1\x10\0\0", 7), std::nullopt }, // short
        { std::string(), std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (instanceMessagePayloadSize (c.header.data(), c.header.size()), c.size) << juce::String::toHexString (c.header.data(), (int) c.header.size());

    EXPECT_FALSE (instanceMessagePayloadSize (nullptr, 8).has_value());
}

TEST (InstanceChannel, PayloadsThatAreNotWellFormedUtf8AreRefused)
{
    const std::string bad[] = {
        std::string ("a\0b", 3), // a zero byte would cut the line short
        "\x80", // a continuation byte alone
        "\xc3", // cut off
        "ab\xe2\x98", // cut off at the end
        "\xc3\x28", // a lead byte without its continuation
        "\xc0\xaf", // overlong "/"
        "\xe0\x80\xaf", // overlong "/" in three bytes
        "\xf0\x80\x80\xaf", // and in four
        "\xed\xa0\x80", // a UTF-16 surrogate
        "\xf4\x90\x80\x80", // above U+10FFFF
        "\xf8\x88\x80\x80\x80", // five bytes
        "\xff",
    };

    for (const auto& payload : bad)
        EXPECT_FALSE (instanceMessageText (payload.data(), payload.size()).has_value()) << juce::String::toHexString (payload.data(), (int) payload.size());

    const std::string good[] = { "\x7f", "\xc2\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xf4\x8f\xbf\xbf", "\xef\xbb\xbf"
                                                                                                         "bom" };

    for (const auto& payload : good)
        EXPECT_EQ (instanceMessageText (payload.data(), payload.size()), juce::String::fromUTF8 (payload.data(), (int) payload.size()))
            << juce::String::toHexString (payload.data(), (int) payload.size());

    EXPECT_EQ (instanceMessageText (nullptr, 0), juce::String());
    EXPECT_FALSE (instanceMessageText (nullptr, 1).has_value());
    const std::string over (maxInstanceMessageBytes + 1, 'a');
    EXPECT_FALSE (instanceMessageText (over.data(), over.size()).has_value());
}
} // namespace dorva::platform
