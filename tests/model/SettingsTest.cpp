#include "base/Settings.h"
#include "model/Session.h"

#include <gtest/gtest.h>

namespace dorva
{
TEST (Settings, AnythingButAnObjectGivesTheDefaults)
{
    for (const auto* text : { "", "   ", "not json", "{", "[]", R"([{"language":"pl","welcomed":true}])", "null", "42", R"("{\"language\":\"pl\"}")" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (parseSettings (text), Settings());
    }

    const Settings defaults;
    EXPECT_EQ (defaults.language, "auto");
    EXPECT_TRUE (defaults.launchAtLogin);
    EXPECT_FALSE (defaults.keepInstallers);
    EXPECT_FALSE (defaults.welcomed);
    EXPECT_EQ (parseSettings ("{}"), defaults);
}

TEST (Settings, LanguageIsExactlyOneOfThree)
{
    struct Case
    {
        const char* member;
        const char* language;
    };

    const Case cases[] = {
        { R"("language":"auto")", "auto" },
        { R"("language":"en")", "en" },
        { R"("language":"pl")", "pl" },
        { R"("language":"EN")", "auto" },
        { R"("language":"Pl")", "auto" },
        { R"("language":"de")", "auto" },
        { R"("language":" en")", "auto" },
        { R"("language":"en-GB")", "auto" },
        { R"("language":"")", "auto" },
        { R"("language":null)", "auto" },
        { R"("language":1)", "auto" },
        { R"("language":["pl"])", "auto" },
        { R"("other":"pl")", "auto" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (parseSettings (juce::String ("{") + c.member + "}").language, c.language);
    }
}

TEST (Settings, BooleansConvertLikeVariants)
{
    struct Case
    {
        const char* value; // nullptr: the member is missing
        bool launchAtLogin;
        bool welcomed;
    };

    const Case cases[] = {
        { nullptr, true, false },
        { "true", true, true },
        { "false", false, false },
        { "0", false, false },
        { "1", true, true },
        { "2.5", true, true },
        { "0.0", false, false },
        { "null", false, false },
        { R"("true")", true, true },
        { R"("false")", false, false },
        { R"("1")", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value == nullptr ? "missing" : c.value);
        const auto text = c.value == nullptr ? juce::String ("{}")
                                             : juce::String (R"({"launch_at_login":)") + c.value + R"(,"keep_installers":)" + c.value
                                                   + R"(,"welcomed":)" + c.value + "}";
        const auto s = parseSettings (text);
        EXPECT_EQ (s.launchAtLogin, c.launchAtLogin);
        EXPECT_EQ (s.keepInstallers, c.welcomed); // keep_installers defaults to false like welcomed
        EXPECT_EQ (s.welcomed, c.welcomed);
    }
}

TEST (Settings, TextsAndRoundTrip)
{
    const auto s = parseSettings (R"({"orlvane_folder":"D:\\Audio\\Sounds","vst3_folder":"relative\\vst3",
        "last_email":"ana@example.com","unknown":[1,2]})");
    EXPECT_EQ (s.orlvaneFolder, "D:\\Audio\\Sounds");
    EXPECT_EQ (s.vst3Folder, "relative\\vst3");
    EXPECT_EQ (s.lastEmail, "ana@example.com");

    EXPECT_EQ (parseSettings (R"({"last_email":{"a":1},"vst3_folder":7})").lastEmail, "");
    EXPECT_EQ (parseSettings (R"({"vst3_folder":7})").vst3Folder, "7");

    Settings changed;
    changed.language = "pl";
    changed.launchAtLogin = false;
    changed.keepInstallers = true;
    changed.orlvaneFolder = "E:\\Orlvane \"Audio\"";
    changed.vst3Folder = juce::String::fromUTF8 ("F:\\Wtyczki\\Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87");
    changed.lastEmail = "ana@example.com";
    changed.welcomed = true;
    EXPECT_EQ (parseSettings (settingsJson (changed)), changed);
    EXPECT_EQ (parseSettings (settingsJson (Settings())), Settings());
}

TEST (Settings, FileTextHasTheMembersInOrderOnCrLfLines)
{
    const auto text = settingsJson (Settings());
    const char* const names[] = { "\"language\"", "\"launch_at_login\"", "\"keep_installers\"", "\"orlvane_folder\"", "\"vst3_folder\"", "\"last_email\"", "\"welcomed\"" };

    int previous = -1;

    for (const auto* name : names)
    {
        SCOPED_TRACE (name);
        const auto at = text.indexOf (name);
        EXPECT_GT (at, previous);
        previous = at;
    }

    EXPECT_TRUE (text.startsWith ("{\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_EQ (juce::StringArray::fromLines (text).size(), 9);
    EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar) 0xfeff));
}

TEST (Session, PlainTextIsOneObjectOnOneLine)
{
    const Session session { "oam_abc\"def", "ana@example.com" };
    const auto text = sessionJson (session);
    EXPECT_EQ (text.indexOfAnyOf ("\r\n"), -1);
    EXPECT_LT (text.indexOf ("\"token\""), text.indexOf ("\"email\""));

    const auto back = parseSession (text);
    EXPECT_EQ (back.token, session.token);
    EXPECT_EQ (back.email, session.email);

    struct Case
    {
        const char* text;
        const char* token;
        const char* email;
    };

    const Case cases[] = {
        { R"({"token":"oam_x"})", "oam_x", "" },
        { R"({"email":"a@b"})", "", "a@b" },
        { R"([{"token":"oam_x","email":"a@b"}])", "", "" },
        { "42", "", "" },
        { R"("oam_x")", "", "" },
        { "", "", "" },
        { "{\"token\":\"oam_x\"", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto s = parseSession (c.text);
        EXPECT_EQ (s.token, c.token);
        EXPECT_EQ (s.email, c.email);
        EXPECT_EQ (s.isEmpty(), juce::String (c.token).isEmpty());
    }
}
} // namespace dorva
