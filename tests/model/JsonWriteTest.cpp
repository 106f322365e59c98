#include "base/JsonWrite.h"
#include "base/JsonParse.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
    {
        auto* o = new juce::DynamicObject();
        const juce::var v (o);

        for (const auto& [name, value] : members)
            o->setProperty (name, value);

        return v;
    }
} // namespace

TEST (JsonWrite, WritesWhatJucesFormatterWrites)
{
    const juce::var values[] = {
        {},
        juce::var::undefined(),
        true,
        false,
        0,
        -17,
        (juce::int64) 1 << 40,
        1.5,
        0.1,
        1e300,
        std::numeric_limits<double>::infinity(),
        "",
        "plain text",
        "quote \" backslash \\ slash /",
        "controls \a\b\f\t\r\n and \x01\x1f\x7f",
        juce::String (juce::CharPointer_UTF8 ("accents \xc3\xa9\xc3\xbc, euro \xe2\x82\xac, a clef \xf0\x9d\x84\x9e at the end")),
        juce::String (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb5")),
        juce::var (juce::Array<juce::var>()),
        juce::var (juce::Array<juce::var> { 1, "two", juce::var(), juce::var (juce::Array<juce::var> { 3.25 }) }),
        object ({}),
        object ({ { "name", "Ember \"Drive\"" }, { "n", 3 }, { "list", juce::var (juce::Array<juce::var> { object ({ { "k\xc3\xa9y", false } }) }) }, { "none", {} } }),
    };

    for (const auto& value : values)
        EXPECT_EQ (jsonOnOneLine (value), juce::JSON::toString (value, true)) << juce::JSON::toString (value, true);
}

TEST (JsonWrite, WritesAParsedAnswerAsJuceDoes)
{
    // read by the program's own parser, as a server's answer is
    const auto text = juce::String (juce::CharPointer_UTF8 (R"({"products": [{"code": "ember-drive", "name": "Ember Drive \u00e9", "price": 49.99, "tags": ["a", "b"], "size": 123456789012, "free": false, "note": null, "text": "line\nnext\ttab \ud83c\udfb5"}], "dorva": {"code": "x", "version": "1.2.3"}})"));
    const auto parsed = parseJson (text);
    ASSERT_TRUE (parsed.isObject());
    EXPECT_EQ (jsonOnOneLine (parsed), juce::JSON::toString (parsed, true));
}
} // namespace dorva
