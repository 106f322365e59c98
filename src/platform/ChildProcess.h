#pragma once

#include "platform/Environment.h"

#include <juce_core/juce_core.h>

namespace dorva::platform
{
/** Starts a program from a whole command line (no separate application name, no inherited
    handles, no console window) with the given working folder and exactly the given environment,
    or this process's own when there is none. With wait it waits without a time limit and gives
    the exit code (1 when that cannot be read; a code that does not fit a positive 32-bit value
    comes out negative); without wait, 0. -1 when the process could not be created, also when a
    variable's name is empty or holds "=" after its first character. The native build starts
    nothing and gives -1. */
int runProcess (const juce::String& commandLine, const juce::String& workingFolder, bool wait, const Environment* environment);
} // namespace dorva::platform
