#pragma once

// Ends a test's reference server at once or starts it again as it was, on the same port with
// the data it left: through server-ctl.sh on the host under ctest, or through the Windows test
// bundle's runner, which started it (ORLVANE_SERVER_CONTROL=runner), by a request file in the
// server's state folder that the runner answers.

#include "HostCommand.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace dorva::test
{
/** "kill" or "resume" the server of the state folder; its exit code, or nothing when it did
    not end in time. */
inline std::optional<int> controlServer (const juce::File& state, const juce::String& request, const juce::String& serverCtl)
{
    if (juce::SystemStats::getEnvironmentVariable ("ORLVANE_SERVER_CONTROL", {}) != "runner")
        return runOnHost ({ "bash", serverCtl, request, hostPath (state) }, state);

    const auto answer = state.getChildFile ("control.done");
    answer.deleteFile();

    if (! state.getChildFile ("control").replaceWithText (request))
        return std::nullopt;

    for (const auto end = juce::Time::getMillisecondCounter() + 60000; juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (20))
        if (answer.existsAsFile())
        {
            const auto code = answer.loadFileAsString().trim().getIntValue();
            answer.deleteFile();
            return code;
        }

    return std::nullopt;
}
} // namespace dorva::test
