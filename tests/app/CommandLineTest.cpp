#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    const juce::String workdir = "OrlvaneAudioManager-0123456789abcdef0123456789abcdef";

    juce::StringArray args (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (auto* a : list)
            result.add (juce::String::fromUTF8 (a));
        return result;
    }

    struct ParseCase
    {
        const char* what;
        juce::StringArray arguments;
        bool elevated;
        LaunchMode mode;
        bool background = false;
    };

    const char* modeName (LaunchMode m)
    {
        switch (m)
        {
            case LaunchMode::normal:
                return "normal";
            case LaunchMode::withLink:
                return "withLink";
            case LaunchMode::runner:
                return "runner";
            case LaunchMode::refused:
                return "refused";
        }
        return "?";
    }
} // namespace

TEST (CommandLine, ChoosesTheLaunchMode)
{
    const auto wd = workdir.toRawUTF8();
    const ParseCase cases[] = {
        { "no arguments", args ({}), false, LaunchMode::normal },
        { "runner form, elevated", args ({ "--run-installers", "C:\\t\\job.json", "--workdir", wd }), true, LaunchMode::runner },
        { "runner form, not elevated", args ({ "--run-installers", "C:\\t\\job.json", "--workdir", wd }), false, LaunchMode::refused },
        { "runner form, empty job", args ({ "--run-installers", "", "--workdir", wd }), true, LaunchMode::refused },
        { "runner form, upper-case digit", args ({ "--run-installers", "j", "--workdir", "OrlvaneAudioManager-0123456789abcdef0123456789abcdeF" }), true, LaunchMode::refused },
        { "runner form, 31 digits", args ({ "--run-installers", "j", "--workdir", "OrlvaneAudioManager-0123456789abcdef0123456789abcde" }), true, LaunchMode::refused },
        { "runner form, 33 digits", args ({ "--run-installers", "j", "--workdir", "OrlvaneAudioManager-0123456789abcdef0123456789abcdef0" }), true, LaunchMode::refused },
        { "runner form, prefix in other case", args ({ "--run-installers", "j", "--workdir", "orlvaneaudiomanager-0123456789abcdef0123456789abcdef" }), true, LaunchMode::refused },
        { "runner form, non-hex", args ({ "--run-installers", "j", "--workdir", "OrlvaneAudioManager-0123456789abcdef0123456789abcdeg" }), true, LaunchMode::refused },
        { "runner form with a fifth argument", args ({ "--run-installers", "j", "--workdir", wd, "x" }), true, LaunchMode::refused },
        { "runner form with a link as job", args ({ "--run-installers", "orlvane://x", "--workdir", wd }), true, LaunchMode::refused },
        { "runner words in other order", args ({ "--workdir", wd, "--run-installers", "j" }), true, LaunchMode::refused },
        { "--e2e alone", args ({ "--e2e" }), false, LaunchMode::refused },
        { "--e2e inside a word", args ({ "x--e2e-mode" }), false, LaunchMode::refused },
        { "--e2e among others", args ({ "--background", "a", "--e2ex" }), false, LaunchMode::refused },
        { "--run-installers alone", args ({ "--run-installers" }), true, LaunchMode::refused },
        { "reserved word inside a link is a link", args ({ "orlvane://--e2e" }), false, LaunchMode::withLink },
        { "background", args ({ "--background" }), false, LaunchMode::normal, true },
        { "background with a capital", args ({ "--Background" }), false, LaunchMode::normal, false },
        { "background with blanks", args ({ " --background" }), false, LaunchMode::normal, false },
        { "link and background", args ({ "orlvane://product/x", "--background" }), false, LaunchMode::normal, false },
        { "two plain arguments", args ({ "a", "b" }), false, LaunchMode::normal, false },
        { "link in capitals with blanks", args ({ "  ORLVANE://Product/Abc  " }), false, LaunchMode::withLink },
        { "other scheme", args ({ "orlvane:/x" }), false, LaunchMode::normal },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto parsed = parseCommandLine (c.arguments, c.elevated);
        EXPECT_STREQ (modeName (parsed.mode), modeName (c.mode));
        EXPECT_EQ (parsed.background, c.background);

        if (parsed.mode != LaunchMode::runner)
        {
            EXPECT_TRUE (parsed.job.isEmpty());
            EXPECT_TRUE (parsed.workdir.isEmpty());
        }
    }
}

TEST (CommandLine, KeepsTheRunnerArgumentsAndTheLinkText)
{
    const auto runner = parseCommandLine (args ({ "--run-installers", " C:\\Temp\\job 1.json ", "--workdir", workdir.toRawUTF8() }), true);
    EXPECT_EQ (runner.job, " C:\\Temp\\job 1.json ");
    EXPECT_EQ (runner.workdir, workdir);

    const auto link = parseCommandLine (args ({ " \tORLVANE://Product/Abc \n" }), false);
    EXPECT_EQ (link.link, "ORLVANE://Product/Abc");
    EXPECT_FALSE (link.background);
}

TEST (CommandLine, SplitsForwardedText)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> expected;
    };

    const Case cases[] = {
        { "", {} },
        { "   \t\r\n ", {} },
        { "--background", { "--background" } },
        { "  --background  ", { "--background" } },
        { "a b\tc\nd\r\ne", { "a", "b", "c", "d", "e" } },
        { "\"C:\\Program Files\\x.exe\" --workdir", { "C:\\Program Files\\x.exe", "--workdir" } },
        { "'single' \"double\"", { "single", "double" } },
        { "'open", { "open" } },
        { "\"", { "" } },
        { "\"\"", { "" } },
        { "a\"b c\"d", { "a\"b c\"d" } },
        { "\"unterminated text here", { "unterminated text here" } },
        { "\"a\"'", { "a\"" } },
        { "\"orlvane://x/y\"", { "orlvane://x/y" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto tokens = splitCommandLine (juce::String::fromUTF8 (c.text));
        ASSERT_EQ ((size_t) tokens.size(), c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (tokens[(int) i], juce::String::fromUTF8 (c.expected[i]));
    }
}

TEST (CommandLine, ForwardedRunnerFormIsRefused)
{
    const auto text = "--run-installers \"C:\\Temp\\job.json\" --workdir " + workdir;
    EXPECT_EQ (parseCommandLine (splitCommandLine (text), false).mode, LaunchMode::refused);
    EXPECT_EQ (parseCommandLine (splitCommandLine (text), true).mode, LaunchMode::runner);
}
} // namespace dorva
