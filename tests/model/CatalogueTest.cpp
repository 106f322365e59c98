#include "model/Catalogue.h"
#include "BuildConfig.h"
#include "base/Account.h"
#include "base/ValidationRules.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    // any JSON value, also a bare scalar
    juce::var json (const juce::String& text)
    {
        const auto result = juce::JSON::fromString (text);
        EXPECT_TRUE (! result.isVoid() || text == "null") << text;
        return result;
    }

    Catalogue parsed (const juce::String& answer, const InstalledProducts& installed = {}, const InstalledHashes& hashes = {})
    {
        Catalogue catalogue;
        parseCatalogue (catalogue, json (answer), installed, hashes);
        return catalogue;
    }

    juce::StringArray codesOf (const Catalogue& catalogue)
    {
        juce::StringArray codes;

        for (const auto& p : catalogue.products)
            codes.add (p.code);

        return codes;
    }

    // one product whose member `member` holds `value` (JSON text)
    Product productWith (const juce::String& member, const char* utf8Value)
    {
        const auto catalogue = parsed (R"({"products":[{"code":"p",")" + member + "\":" + juce::String::fromUTF8 (utf8Value) + "}]})");
        EXPECT_EQ (catalogue.products.size(), 1u);
        return catalogue.products.empty() ? Product() : catalogue.products.front();
    }
} // namespace

TEST (Catalogue, DropsEntriesWithInvalidCodesAndKeepsTheOrderOfTheRest)
{
    const auto longest = juce::String::repeatedString ("a", 64);
    const auto tooLong = juce::String::repeatedString ("a", 65);
    const auto catalogue = parsed (R"({"products":[
        {"code":"zeta-1"}, {"code":"Upper"}, {"code":""}, {"name":"no code"}, {"code":")"
                                   + tooLong + R"("},
        {"code":")" + longest + R"("}, {"code":"with space"}, {"code":"caf\u00e9"}, {"code":"under_score"},
        {"code":123}, {"code":"alpha"}, {"code":"zeta-1","name":"duplicate"}, "not an object", null]})");

    EXPECT_EQ (codesOf (catalogue).joinIntoString (","), "zeta-1," + longest + ",123,alpha,zeta-1");
    EXPECT_EQ (catalogue.products.back().name, "duplicate");
    EXPECT_TRUE (catalogue.catalogueLoaded);
}

TEST (Catalogue, AccentColours)
{
    struct Case
    {
        const char* value;
        juce::uint32 colour;
    };

    const Case cases[] = {
        { R"("#1a2b3c")", 0xff1a2b3c },
        { R"("#1A2B3C")", 0xff1a2b3c },
        { R"("#aBcDeF")", 0xffabcdef },
        { R"("#000000")", 0xff000000 },
        { R"("#12345g")", 0xff012345 }, // a character that is not a digit is skipped
        { R"("1a2b3c")", defaultProductAccent },
        { R"("#12345")", defaultProductAccent },
        { R"("#1234567")", defaultProductAccent },
        { R"("#12345678")", defaultProductAccent },
        { R"("")", defaultProductAccent },
        { R"(" #12345")", defaultProductAccent },
        { "1193046", defaultProductAccent },
        { "null", defaultProductAccent },
        { R"({"r":1})", defaultProductAccent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (productWith ("accent", c.value).accent, c.colour);
    }

    EXPECT_EQ (productWith ("name", R"("x")").accent, 0xfff28c38u);
}

TEST (Catalogue, ReleaseOnlyFromAnObjectWithItsDefaults)
{
    for (const auto* value : { "null", R"("1.0")", "[1]", "5", "true" })
    {
        SCOPED_TRACE (value);
        EXPECT_FALSE (productWith ("release", value).release.has_value());
    }

    EXPECT_FALSE (parsed (R"({"products":[{"code":"p"}]})").products.front().release.has_value());

    const auto empty = productWith ("release", "{}").release;
    ASSERT_TRUE (empty.has_value());
    EXPECT_EQ (empty->version, "");
    EXPECT_EQ (empty->date, "");
    EXPECT_TRUE (empty->published);
    EXPECT_TRUE (empty->notes.isEmpty());
    EXPECT_EQ (empty->fileName, "");
    EXPECT_EQ (empty->fileSha256, "");
    EXPECT_EQ (empty->fileSize, 0);

    const auto full = productWith ("release", R"({"version":"2.1.0","date":"2026-03-04","published":false,
        "notes":["First", "Second", 3, {"x":1}, null],
        "file":{"name":"Setup 2.1.0 (x64).exe","sha256":"ab12","size":5000000000}})")
                          .release;
    ASSERT_TRUE (full.has_value());
    EXPECT_EQ (full->version, "2.1.0");
    EXPECT_EQ (full->date, "2026-03-04");
    EXPECT_FALSE (full->published);
    EXPECT_EQ (full->notes, juce::StringArray ({ "First", "Second", "3", "", "" }));
    EXPECT_EQ (full->fileName, "Setup 2.1.0 (x64).exe");
    EXPECT_EQ (full->fileSha256, "ab12");
    EXPECT_EQ (full->fileSize, 5000000000LL);
}

TEST (Catalogue, ReleaseMembersConvertLikeVariants)
{
    struct Case
    {
        const char* release;
        bool published;
        juce::int64 size;
        int notes;
    };

    const Case cases[] = {
        { R"({"published":true,"file":{"size":12}})", true, 12, 0 },
        { R"({"published":0,"file":{"size":"34"}})", false, 34, 0 },
        { R"({"published":1,"file":{"size":3.9}})", true, 3, 0 },
        { R"({"published":null,"file":{"size":true}})", false, 1, 0 },
        { R"({"notes":"one note","file":"setup.exe"})", true, 0, 0 },
        { R"({"notes":{"0":"a"},"file":null})", true, 0, 0 },
        { R"({"notes":[],"file":{}})", true, 0, 0 },
        { R"({"notes":[""],"file":{"size":-5}})", true, -5, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.release);
        const auto release = productWith ("release", c.release).release;
        ASSERT_TRUE (release.has_value());
        EXPECT_EQ (release->published, c.published);
        EXPECT_EQ (release->fileSize, c.size);
        EXPECT_EQ (release->notes.size(), c.notes);
    }
}

TEST (Catalogue, TextMembers)
{
    const auto p = parsed (R"({"products":[{"code":"synth-one","slug":"synth","type":"app","status":"coming-soon",
        "name":"Synth One","full_name":"Orlvane Synth One","kind":"Synthesiser",
        "category":{"key":"instruments","name":"Instruments"},"summary":"Warm.","image":"https://x/p.png",
        "url":"https://x/synth","ignored":1}]})")
                       .products.front();

    EXPECT_EQ (p.code, "synth-one");
    EXPECT_EQ (p.slug, "synth");
    EXPECT_EQ (p.type, "app");
    EXPECT_EQ (p.status, "coming-soon");
    EXPECT_EQ (p.name, "Synth One");
    EXPECT_EQ (p.fullName, "Orlvane Synth One");
    EXPECT_EQ (p.kind, "Synthesiser");
    EXPECT_EQ (p.categoryKey, "instruments");
    EXPECT_EQ (p.categoryName, "Instruments");
    EXPECT_EQ (p.summary, "Warm.");
    EXPECT_EQ (p.image, "https://x/p.png");
    EXPECT_EQ (p.url, "https://x/synth");
    EXPECT_FALSE (p.installed.has_value());
    EXPECT_EQ (p.installedByDorva, "");

    struct Case
    {
        const char* value;
        const char* text;
    };

    // numbers and booleans give their text; values without a text (objects, arrays, null) none
    const Case cases[] = {
        { "\"Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87\"", "Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87" },
        { "42", "42" },
        { "1.5", "1.5" },
        { "true", "1" },
        { "false", "0" },
        { "null", "" },
        { R"({"a":"b"})", "" },
        { R"(["a"])", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (productWith ("name", c.value).name, juce::String::fromUTF8 (c.text));
    }

    // the category is read only from an object
    EXPECT_EQ (productWith ("category", R"("instruments")").categoryKey, "");
    EXPECT_EQ (productWith ("category", R"({"key":"fx"})").categoryName, "");
}

TEST (Catalogue, LatestProgramVersionAndCode)
{
    // "@" stands for the code this program was built with
    struct Case
    {
        const char* dorva;
        const char* latest;
        const char* code;
    };

    const Case cases[] = {
        { R"({"version":"1.0.0.4","code":"@"})", "", "@" },
        { R"({"version":"1.0.0","code":"@"})", "", "@" },
        { R"({"version":"0.9.9","code":"@"})", "", "@" },
        { R"({"version":"","code":"@"})", "", "@" },
        { R"({"code":"@"})", "", "@" },
        { R"({"version":"1.0.1","code":"@"})", "1.0.1", "@" },
        { R"({"version":"1.0.0.5","code":"@"})", "1.0.0.5", "@" },
        { R"({"version":"2","code":"@"})", "2", "@" },

        // another code, or none, is no update of this program: the member is ignored as a whole
        { R"({"version":"1.0.1"})", "", "" },
        { R"({"version":"1.0.1","code":""})", "", "" },
        { R"({"version":"1.0.1","code":"ember-drive"})", "", "" },
        { R"({"version":"1.0.1","code":"@-x"})", "", "" },
        { R"({"version":"1.0.1","code":" @"})", "", "" },
        { R"({"version":"1.0.0.5","code":"Manager"})", "", "" },
        { R"({"code":"mgr"})", "", "" },
        { R"("1.2.0")", "", "" },
        { "null", "", "" },
    };

    const juce::String own (buildconfig::programCode);
    ASSERT_TRUE (isValidProductCode (own));

    for (const auto& c : cases)
    {
        const auto dorva = juce::String (c.dorva).replace ("@", own);
        SCOPED_TRACE (dorva);
        Catalogue catalogue;
        catalogue.latestDorvaVersion = "9.9.9";
        catalogue.dorvaCode = "old-code";
        parseCatalogue (catalogue, json (R"({"dorva":)" + dorva + "}"), {}, {});
        EXPECT_EQ (catalogue.latestDorvaVersion, c.latest);
        EXPECT_EQ (catalogue.dorvaCode, juce::String (c.code).replace ("@", own));
    }

    // the upper-case form of the code is another code
    Catalogue upper;
    parseCatalogue (upper, json (R"({"dorva":{"version":"1.0.1","code":")" + own.toUpperCase() + "\"}}"), {}, {});
    EXPECT_EQ (upper.dorvaCode, "");
    EXPECT_EQ (upper.latestDorvaVersion, "");
}

TEST (Catalogue, EveryParseReplacesTheWholeState)
{
    Catalogue catalogue;
    const auto first = json (R"({"products":[{"code":"a"},{"code":"b"}],"dorva":{"version":"9.0","code":")"
                             + juce::String (buildconfig::programCode) + R"("},
        "links":{"account":"https://x/account","support":"https://x/support"}})");
    parseCatalogue (catalogue, first, {}, {});
    EXPECT_EQ (catalogue.latestDorvaVersion, "9.0");
    EXPECT_EQ (catalogue.dorvaCode, buildconfig::programCode);
    EXPECT_EQ (codesOf (catalogue).joinIntoString (","), "a,b");
    EXPECT_EQ (catalogue.accountUrl, "https://x/account");
    EXPECT_EQ (catalogue.supportUrl, "https://x/support");
    EXPECT_EQ (catalogue.catalogueJson.getDynamicObject(), first.getDynamicObject());

    for (const auto* answer : { "{}", R"({"products":"none"})", R"({"products":{"a":{"code":"a"}}})", "[]", "null" })
    {
        SCOPED_TRACE (answer);
        catalogue.catalogueLoaded = false;
        parseCatalogue (catalogue, json (answer), {}, {});
        EXPECT_TRUE (catalogue.products.empty());
        EXPECT_TRUE (catalogue.catalogueLoaded);
        EXPECT_EQ (catalogue.latestDorvaVersion, "");
        EXPECT_EQ (catalogue.dorvaCode, "");
        EXPECT_EQ (catalogue.accountUrl, "");
        EXPECT_EQ (catalogue.supportUrl, "");
        EXPECT_EQ (juce::JSON::toString (catalogue.catalogueJson, true), juce::JSON::toString (json (answer), true));
    }
}

TEST (Catalogue, AttachesInstalledRecordsAndHashes)
{
    InstalledProduct record;
    record.source = InstalledSource::userReceipt;
    record.product = "b";
    record.version = "1.2.0";
    record.valid = true;
    record.components.set ("VST3", "C:\\x\\b.vst3");

    const InstalledProducts installed { { "b", record } };
    const InstalledHashes hashes { { "a", "hash-a" }, { "gone", "hash-gone" } };
    auto catalogue = parsed (R"({"products":[{"code":"a"},{"code":"b"},{"code":"c"}]})", installed, hashes);

    ASSERT_EQ (catalogue.products.size(), 3u);
    EXPECT_FALSE (catalogue.products[0].installed.has_value());
    EXPECT_EQ (catalogue.products[0].installedByDorva, "hash-a");
    ASSERT_TRUE (catalogue.products[1].installed.has_value());
    EXPECT_EQ (catalogue.products[1].installed->version, "1.2.0");
    EXPECT_EQ (catalogue.products[1].installed->source, InstalledSource::userReceipt);
    EXPECT_EQ (catalogue.products[1].installed->components["vst3"], "C:\\x\\b.vst3");
    EXPECT_EQ (catalogue.products[1].installedByDorva, "");

    // a later scan without the record takes it away again
    attachInstalled (catalogue.products, {}, {});

    for (const auto& p : catalogue.products)
    {
        EXPECT_FALSE (p.installed.has_value());
        EXPECT_EQ (p.installedByDorva, "");
    }
}

TEST (Catalogue, ComponentKindsCompareWithoutCase)
{
    InstalledProduct record;
    record.components.set ("vst3", "C:\\a.vst3");
    record.components.set ("VST3", "C:\\b.vst3");
    record.components.set ("app", "C:\\a.exe");

    EXPECT_EQ (record.components.size(), 2);
    EXPECT_EQ (record.components["Vst3"], "C:\\b.vst3");
}

TEST (Catalogue, FindProductTakesTheFirstMatch)
{
    auto catalogue = parsed (R"({"products":[{"code":"a","name":"first"},{"code":"b"},{"code":"a","name":"second"}]})");

    ASSERT_NE (findProduct (catalogue, "a"), nullptr);
    EXPECT_EQ (findProduct (catalogue, "a")->name, "first");
    EXPECT_EQ (findProduct (std::as_const (catalogue), "b"), &catalogue.products[1]);
    EXPECT_EQ (findProduct (catalogue, "A"), nullptr);
    EXPECT_EQ (findProduct (catalogue, ""), nullptr);
    EXPECT_EQ (findProduct (Catalogue(), "a"), nullptr);
}

TEST (Account, ReplacedOnlyByAnObject)
{
    const Account previous { "old@example.com", "Old" };

    struct Case
    {
        const char* value;
        Account expected;
    };

    const Case cases[] = {
        { R"({"email":"new@example.com","name":"New"})", { "new@example.com", "New" } },
        { R"({"email":"new@example.com"})", { "new@example.com", "" } },
        { "{}", {} },
        { R"({"email":5,"name":{"first":"A"}})", { "5", "" } },
        { "null", previous },
        { R"("new@example.com")", previous },
        { R"([{"email":"new@example.com"}])", previous },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        auto account = previous;
        parseAccount (account, json (c.value));
        EXPECT_EQ (account, c.expected);
    }

    auto account = previous;
    parseAccount (account, juce::var());
    EXPECT_EQ (account, previous);
    EXPECT_TRUE (Account().isEmpty());
}
} // namespace dorva
