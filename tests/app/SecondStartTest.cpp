#include "app/SecondStart.h"
#include "app/TitleBar.h"

#include <gtest/gtest.h>

namespace dorva
{
namespace
{
    struct SecondStartCase
    {
        const char* what;
        const char* text;
        bool showWindow;
        const char* link;
    };

    const juce::String workdir = "OrlvaneAudioManager-0123456789abcdef0123456789abcdef";
} // namespace

// The running program answers a later start: it is never elevated on the other's behalf, so a
// runner form handed over does nothing, and neither does a background start (logon).
TEST (SecondStart, WhatTheRunningProgramDoes)
{
    const juce::String runner = "--run-installers C:\\job.json --workdir " + workdir;
    const juce::String quotedRunner = "\"--run-installers\" \"C:\\Users\\a b\\job.json\" \"--workdir\" \"" + workdir + "\"";

    const SecondStartCase cases[] = {
        { "no arguments", "", true, "" },
        { "blanks only", "  \t ", true, "" },
        { "background", "--background", false, "" },
        { "background in capitals is an ordinary start", "--Background", true, "" },
        { "a link", "orlvane://product/aurora-synth", true, "orlvane://product/aurora-synth" },
        { "a quoted link as the shell passes it", "\"orlvane://product/aurora-synth\"", true, "orlvane://product/aurora-synth" },
        { "a link and background: an ordinary start, the link ignored", "orlvane://product/x --background", true, "" },
        { "a runner form", runner.toRawUTF8(), false, "" },
        { "a quoted runner form", quotedRunner.toRawUTF8(), false, "" },
        { "a reserved word", "--e2e", false, "" },
        { "a reserved word inside another", "x--e2ey", false, "" },
        { "two ordinary words", "a b", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto action = secondStartAction (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (action.showWindow, c.showWindow);
        EXPECT_EQ (action.link, juce::String (c.link));
    }
}

TEST (SecondStart, InstanceNamesKeepDataFoldersApart)
{
    const juce::String app = "Orlvane Audio Manager";

    // the user's own program has the plain name
    EXPECT_EQ (instanceName (app, juce::File()), app);

    // a moved data folder adds the first 16 hex digits of the SHA-256 of its lower-case path,
    // which tests/e2e/desktop-lib.sh computes the same way
    const auto tests = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Orlvane-E2E");
    const auto name = instanceName (app, tests);
    EXPECT_TRUE (name.startsWith (app + " "));
    EXPECT_EQ (name.length(), app.length() + 17);
    EXPECT_EQ (name, instanceName (app, juce::File (tests.getFullPathName().toLowerCase())));
    EXPECT_NE (name, instanceName (app, tests.getSiblingFile ("Orlvane-E2E-2")));
}

TEST (SecondStart, KnownInstanceName)
{
#if JUCE_WINDOWS
    // printf '%s' 'c:\orlvane-tests\e2e' | sha256sum | cut -c1-16
    EXPECT_EQ (instanceName ("Orlvane Audio Manager", juce::File ("C:\\orlvane-tests\\E2E")), "Orlvane Audio Manager fa15018512256f58");
#else
    GTEST_SKIP() << "a Windows path is a path only on Windows";
#endif
}

TEST (TitleBar, CaptionColourIsTheWindowBackground)
{
    // COLORREF is 0x00bbggrr: red 7, green 9, blue 12 of the background 0xff07090c
    EXPECT_EQ (titleBarColour, 0x000c0907u);
    EXPECT_EQ (platform::colourReference (0xff, 0, 0), 0x000000ffu);
    EXPECT_EQ (platform::colourReference (0, 0, 0xff), 0x00ff0000u);
}
} // namespace dorva
