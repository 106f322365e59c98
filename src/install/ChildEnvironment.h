#pragma once

#include "platform/Environment.h"

#include <juce_core/juce_core.h>

#include <optional>

// The environment in which the elevated runner starts installers and uninstallers. Its own
// environment came from the unelevated user, who could have set anything in it: a TEMP folder
// the user can write (where an installer unpacks what it then runs), a PATH that finds the
// user's programs and DLLs first, or variables that change how programs behave.
namespace dorva
{
/** The system folder, the Windows folder, System32\Wbem and System32\WindowsPowerShell\v1.0,
    joined by ";": the search path Windows itself starts with. Empty when either folder is. */
juce::String systemSearchPath (const juce::String& windowsFolder, const juce::String& systemFolder);

/** The system's variables with TEMP and TMP set to the given folder and PATH to the given search
    path; other spellings of those three names (the system compares names without case) go. */
platform::Environment childEnvironment (const platform::Environment& system,
                                        const juce::String& tempFolder,
                                        const juce::String& searchPath);

/** This computer's environment for the runner's children: the system's own variables (never
    the user's) with the given temporary folder and the system search path from the known
    folders. Nothing when the system's environment or its folders cannot be had. */
std::optional<platform::Environment> installerEnvironment (const juce::String& tempFolder);
} // namespace dorva
