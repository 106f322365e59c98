#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** What a process of this program does, decided from its command line. */
enum class LaunchMode
{
    normal, ///< the desktop program; the window is shown unless started in the background
    withLink, ///< the desktop program, started for one "orlvane://" link
    runner, ///< the elevated installer runner
    refused ///< a reserved form that did not pass: end at once with exit code 2
};

struct CommandLine
{
    LaunchMode mode = LaunchMode::normal;
    juce::String job; ///< runner: the job file path, unchanged
    juce::String workdir; ///< runner: the work-folder name, unchanged
    juce::String link; ///< withLink: the link, trimmed
    bool background = false;
};

/** Chooses the launch mode. Pure: the elevation of the process is passed in. */
CommandLine parseCommandLine (const juce::StringArray& arguments, bool elevated);

/** Splits a forwarded command-line text into arguments, keeping double-quoted parts together
    and taking one quote character off each end of a quoted token. */
juce::StringArray splitCommandLine (const juce::String& text);

/** True when this process runs elevated (the runner form requires it). */
bool isProcessElevated();
} // namespace dorva
