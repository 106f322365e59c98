#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace dorva::platform
{
/** One variable of an environment. */
struct EnvironmentVariable
{
    juce::String name;
    juce::String value;
};

/** A whole environment, as given to a child process. */
using Environment = std::vector<EnvironmentVariable>;

/** The process environment's value of a variable; nothing when it is not set. */
std::optional<juce::String> environmentVariable (const juce::String& name);

/** The system's own environment, the one a process gets that no user's settings reach: the
    machine's variables and the defaults of the system, without anything of this process's
    environment or of the user's (on Windows CreateEnvironmentBlock without a user token).
    Nothing when the system cannot give it (always on the native build). */
std::optional<Environment> systemEnvironment();
} // namespace dorva::platform
