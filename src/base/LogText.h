#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** The text as one log line: its control characters written out (\r, \n and \t; other C0
    characters and DEL as \xHH; the C1 characters and the Unicode line and paragraph separators
    as \uHHHH), so that nothing that came from outside (a link, a server's message, a name in the
    catalogue, a path in a job file) can end its line, forge the next one or steer a terminal
    that shows the log. Everything else stays as it is, backslashes included, so that paths
    read as they are.
*/
juce::String escapedForLog (const juce::String& text);
} // namespace dorva
