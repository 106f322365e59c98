#pragma once

// Commands of the host system, run from a test under Wine: Wine starts a Linux program named by
// its Z: path, but the handle it gives for it cannot be waited for. So the command runs from a
// small script that records its exit code in a file when it ends, and that file is waited for.
// Needs the sample installers' TestSystem.cpp in the test program.

#include "TestSystem.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace dorva::test
{
/** The host's path of a file that Wine reaches through drive Z:, which is the host's root. */
inline juce::String hostPath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    return (path.startsWithIgnoreCase ("Z:") ? path.substring (2) : path).replaceCharacter ('\\', '/');
}

/** One argument for bash, in single quotes. */
inline juce::String shellQuoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

/** Runs the command (program and arguments, host paths) on the host with scratch files in the
    folder, and waits for it to end. Its exit code, or nothing when it did not start or end in
    time. */
inline std::optional<int> runOnHost (const juce::StringArray& command, const juce::File& scratchFolder, int timeoutMs = 60000)
{
    const auto name = "host-command-" + juce::Uuid().toString();
    const auto script = scratchFolder.getChildFile (name + ".sh");
    const auto done = scratchFolder.getChildFile (name + ".done");
    const auto written = scratchFolder.getChildFile (name + ".done.tmp");

    juce::StringArray words;

    for (const auto& word : command)
        words.add (shellQuoted (word));

    const auto text = words.joinIntoString (" ") + " </dev/null\n"
                      + "echo $? >" + shellQuoted (hostPath (written)) + " && mv " + shellQuoted (hostPath (written)) + " " + shellQuoted (hostPath (done)) + "\n";

    if (! scratchFolder.createDirectory() || ! script.replaceWithText (text, false, false, "\n"))
        return std::nullopt;

    const juce::ScopeGuard removeFiles { [&]
                                         { script.deleteFile(); done.deleteFile(); written.deleteFile(); } };

    orlvane::sample::testing::ChildProcess bash;

    if (! bash.start (("Z:\\bin\\bash " + hostPath (script)).toWideCharPointer(), scratchFolder.getFullPathName().toWideCharPointer()))
        return std::nullopt;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done.existsAsFile())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return std::nullopt;

        juce::Thread::sleep (20);
    }

    return done.loadFileAsString().trim().getIntValue();
}
} // namespace dorva::test
