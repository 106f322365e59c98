#include "LiteralScanner.h"

#include <gtest/gtest.h>

namespace
{
struct Found
{
    const char* function;
    const char* text;
    int line;
};

void expectFound (const std::string& source, const std::vector<Found>& expected)
{
    const auto found = dorva::findTranslatedLiterals (source);
    ASSERT_EQ (found.size(), expected.size()) << source;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (found[i].function, juce::String (expected[i].function)) << i;
        EXPECT_EQ (found[i].text, juce::String::fromUTF8 (expected[i].text)) << i;
        EXPECT_EQ (found[i].line, expected[i].line) << i;
        EXPECT_TRUE (found[i].validUtf8) << i;
    }
}
} // namespace

TEST (LiteralScanner, FindsTheTextsOfAllThreeCalls)
{
    ASSERT_NO_FATAL_FAILURE (expectFound ("auto a = tr (\"Install\");\n"
                                          "auto b = dorva::trFormat (\"Update to {0}\", { version });\n"
                                          "auto c = trPlural (products.size(), \"{0} product|{0} products\");\n",
                                          { { "tr", "Install", 1 }, { "trFormat", "Update to {0}", 2 }, { "trPlural", "{0} product|{0} products", 3 } }));
}

TEST (LiteralScanner, JoinsAdjacentLiteralsAndFollowsCallsOverLines)
{
    ASSERT_NO_FATAL_FAILURE (expectFound ("x = tr (\"Offline. You see the library saved on this computer; \"\n"
                                          "        \"installed products keep working.\");\n"
                                          "y = trFormat (\n    \"Downloading {0} of {1}\",\n    { a, b });\n",
                                          { { "tr", "Offline. You see the library saved on this computer; installed products keep working.", 1 },
                                            { "trFormat", "Downloading {0} of {1}", 3 } }));
}

TEST (LiteralScanner, SkipsTheFirstArgumentOfTrPluralWhateverItHolds)
{
    ASSERT_NO_FATAL_FAILURE (expectFound ("trPlural (count (a, \"x\"), \"{0} installed|{0} installed\");\n"
                                          "trPlural (items[std::min (1, 2)], \"a|b\");\n"
                                          "trPlural (n, \"one|\" \"many\");\n",
                                          { { "trPlural", "{0} installed|{0} installed", 1 }, { "trPlural", "a|b", 2 }, { "trPlural", "one|many", 3 } }));
}

TEST (LiteralScanner, IgnoresCommentsOtherLiteralsAndOtherFunctions)
{
    ASSERT_NO_FATAL_FAILURE (expectFound ("// tr (\"in a line comment\")\n"
                                          "/* tr (\"in a block\n comment\") */\n"
                                          "auto s = \"tr (\\\"inside a string\\\")\";\n"
                                          "auto c = '\"'; auto n = 1'000'000;\n"
                                          "str (\"no\"); attr (\"no\"); trace (\"no\"); object.tr (\"no\"); pointer->tr (\"no\");\n"
                                          "tr (variable); tr (\"a\" + more); trFormat (condition ? \"a\" : \"b\", {});\n"
                                          "juce::String tr (const char* englishText);\n"
                                          "tr (\"kept\");\n",
                                          { { "tr", "kept", 9 } }));
}

TEST (LiteralScanner, DecodesEscapesRawStringsAndUtf8)
{
    expectFound ("tr (\"quote \\\" backslash \\\\ hex \\x41 octal \\101 unicode \\u00b7\");\n"
                 "tr (R\"(raw \"text\" with \\n)\");\n"
                 "tr (R\"x(a )\" b)x\");\n"
                 "tr (u8\"Version {0} · {1}\");\n"
                 "tr (\"Wersja {0} · dostępna {1}\");\n",
                 { { "tr", "quote \" backslash \\ hex A octal A unicode \xc2\xb7", 1 },
                   { "tr", "raw \"text\" with \\n", 2 },
                   { "tr", "a )\" b", 3 },
                   { "tr", "Version {0} \xc2\xb7 {1}", 4 },
                   { "tr", "Wersja {0} \xc2\xb7 dost\xc4\x99pna {1}", 5 } });
}

TEST (LiteralScanner, CountsLinesThroughRawStringsAndComments)
{
    ASSERT_NO_FATAL_FAILURE (expectFound ("auto a = R\"(one\ntwo\nthree)\";\n/*\n\n*/\ntr (\"five... no, seven\");\n",
                                          { { "tr", "five... no, seven", 7 } }));
}

TEST (LiteralScanner, MarksBytesThatAreNotUtf8)
{
    const auto found = dorva::findTranslatedLiterals ("tr (\"bad \\xff byte\");");
    ASSERT_EQ (found.size(), 1u);
    EXPECT_FALSE (found[0].validUtf8);
}

TEST (LiteralScanner, SurvivesUnfinishedSource)
{
    for (const auto* source : { "tr (", "tr (\"open", "tr (\"a\"", "/* tr (\"x\")", "R\"(", "trPlural (n", "\"\\" })
        EXPECT_TRUE (dorva::findTranslatedLiterals (source).empty()) << source;
}
