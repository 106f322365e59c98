#include "base/JsonParse.h"

// how deep a parsed value nests, as the fuzzers check it
#include "../fuzz/JsonChecks.h"
#include "base/Settings.h"
#include "install/InstalledByDorvaFile.h"
#include "install/InstalledScan.h"
#include "install/JobStatus.h"
#include "model/Api.h"
#include "model/Session.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    juce::String nested (const juce::String& open, int levels, const juce::String& inner = {}, const juce::String& close = {})
    {
        return juce::String::repeatedString (open, levels) + inner + juce::String::repeatedString (close, levels);
    }

    using fuzz::depthOf;

    // far deeper than any thread's stack allows JUCE's parser to descend
    const auto hostile = nested ("[", 200000);
} // namespace

TEST (JsonParse, NestingIsCountedOutsideStringsAsTheParserReadsThem)
{
    struct Case
    {
        const char* what;
        juce::String text;
        int depth;
    };

    const Case cases[] = {
        { "empty", "", 0 },
        { "a number", "12", 0 },
        { "an empty object", "{}", 1 },
        { "arrays in an array", "[[], [[]], []]", 3 },
        { "an object in an array in an object", R"({"a": [1, {"b": null}], "c": {}})", 3 },
        { "brackets in strings", R"(["[[[", "{{{", "]]"])", 1 },
        { "single-quoted strings, which JUCE reads", R"(['[[[', "it's", '"'])", 1 },
        { "an escaped quote", R"(["\"[[[", [[]]])", 3 },
        { "an escaped backslash ends the string", R"(["\\", [[]]])", 3 },
        { "an escaped single quote", R"(['\'[[', [1]])", 2 },
        { "a unicode escape", R"(["\u005b\u007b", {}])", 2 },
        { "an unterminated string", R"([["[[[[)", 2 },
        { "a backslash at the end", "[[\"\\", 2 },
        { "more closed than opened", "]]}}[", 1 },
        { "text after the value", "[1] [[[", 3 },
        { "negative numbers", "[-1, -2.5e-3, - 4, -\t7]", 1 },
        { "a sign without a digit", "[-]", -1 },
        { "a sign before a quote", R"([-", [[[[)", -1 },
        { "a sign at the end", "[1, -", -1 },
        { "a sign in an exponent without digits", "[1e-]", -1 },
        { "text beyond ASCII in strings", juce::String::fromUTF8 ("[\"Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 [[\"]"), 1 },
        { "text beyond ASCII outside strings", juce::String::fromUTF8 ("[1,\xc2\xa0[2]]"), -1 },
        { "the deepest nesting read", nested ("[", maxJsonDepth, "1", "]"), maxJsonDepth },
        { "one level more", nested ("{\"a\":", maxJsonDepth + 1, "1", "}"), maxJsonDepth + 1 },
        { "nesting that is never closed", hostile, 200000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (jsonNestingDepth (c.text), c.depth);
    }
}

TEST (JsonParse, ParsesUpToTheLimitAndRefusesDeeperTextUnread)
{
    const auto deepest = parseJson (nested ("[", maxJsonDepth, "1", "]"));
    EXPECT_EQ (depthOf (deepest), maxJsonDepth);

    const auto objects = parseJson (nested ("{\"a\":", maxJsonDepth, "1", "}"));
    EXPECT_EQ (depthOf (objects), maxJsonDepth);

    for (const auto& refused : { nested ("[", maxJsonDepth + 1, "1", "]"), hostile, nested ("{\"a\":", 200000), juce::String ("[-") })
        EXPECT_TRUE (parseJson (refused).isVoid()) << refused.substring (0, 40);

    // otherwise what JUCE's parser gives
    for (const auto* text : { R"({"a": [1, "x", {"b": true}]})", "[]", "[1] trailing", "{\"a\": 1", "not json", "" })
        EXPECT_EQ (juce::JSON::toString (parseJson (text)), juce::JSON::toString (juce::JSON::parse (text))) << text;
}

// Each reader takes a refused text as it takes any damaged one.
TEST (JsonParse, EveryReaderTakesHostileNestingAsDamagedInput)
{
    const auto insideObject = "{\"product\": \"ember-drive\", \"version\": \"1.0\", \"name\": " + hostile + "}";

    EXPECT_EQ (parseSettings (insideObject), Settings());

    const auto session = parseSession ("{\"token\": \"oam_x\", \"email\": \"a@example.com\", \"x\": " + hostile + "}");
    EXPECT_TRUE (session.token.isEmpty());

    for (auto source : { InstalledSource::machineReceipt, InstalledSource::userReceipt, InstalledSource::manifest })
        EXPECT_FALSE (parseInstalledRecord (insideObject, {}, source).valid);

    InstalledHashes hashes { { "ember-drive", "kept" } };
    readInstalledByDorva (hashes, "{\"ember-drive\": " + hostile + "}");
    EXPECT_EQ (hashes, (InstalledHashes { { "ember-drive", "kept" } }));

    EXPECT_FALSE (parseJobStatus ("{\"current\": 1, \"codes\": " + hostile + "}").has_value());

    const auto answer = classifyAnswer (true, 200, "{\"products\": " + hostile + "}");
    EXPECT_EQ (answer.error, "bad_answer");
    EXPECT_EQ (answer.message, "HTTP 200");
}
// JUCE's writer escapes a character beyond U+FFFF as a pair of "\u" halves, and its parser took
// each half as a character of its own: a folder such as "D:\Sounds 🎹" came back from
// settings.json (or the job file, or a server's answer) as two broken halves
TEST (JsonParse, EscapedPairsOfHalvesAreOneCharacter)
{
    const auto folder = juce::String::fromUTF8 ("D:\\Sounds \xf0\x9f\x8e\xb9");
    const auto high = juce::String::charToString (0xd83c), low = juce::String::charToString (0xdfb9);

    const struct
    {
        const char* json;
        juce::String expected;
    } cases[] = {
        { R"(["\ud83c\udfb9"])", juce::String::charToString (0x1f3b9) },
        { R"(["\uD83C\uDFB9 and \u00e9"])", juce::String::charToString (0x1f3b9) + " and " + juce::String::charToString (0xe9) },
        { R"(["\\ud83c"])", "\\ud83c" },
        { R"(["\\\ud83c\udfb9"])", "\\" + juce::String::charToString (0x1f3b9) },
        { R"(["\ud83c"])", high },
        { R"(["\udfb9\ud83c"])", low + high },
        { R"(["\ud83c\u0041"])", high + "A" },
        { R"(["\ud83cx"])", high + "x" },
        { R"(["\uDFB9"])", low },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseJson (c.json)[0].toString(), c.expected) << c.json;

    // what is written reads back as it was, also a lone half (which a Windows file name may hold)
    for (const auto& name : { folder, "D:\\Sounds " + high, "D:\\" + low + " Sounds" })
    {
        Settings settings;
        settings.orlvaneFolder = name;
        EXPECT_EQ (parseSettings (settingsJson (settings)).orlvaneFolder, name);

        InstalledHashes hashes { { name, name } };
        InstalledHashes again;
        readInstalledByDorva (again, installedByDorvaJson (hashes));
        EXPECT_EQ (again, hashes);
    }
}
} // namespace dorva
