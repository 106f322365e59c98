#pragma once

#include <string>

namespace orlvane::vendor
{
/** One line on the server's console, with the time; lines of several threads never mix. The
    text is written as escapedLine gives it, so that what a client sent (a path, an address, a
    computer's name) can never start a line of its own or steer a terminal.
*/
void consoleLine (const std::string& text);

/** The text with its control characters written out: \r, \n and \t, other C0 characters and
    DEL as \xHH, the C1 characters and the Unicode line and paragraph separators as \uHHHH.
    Everything else, bytes of broken UTF-8 too, stays as it is.
*/
std::string escapedLine (const std::string& text);

/** Requests are logged unless the server runs quietly. */
void setConsoleQuiet (bool quiet);
bool consoleQuiet();

/** The current time in Unix seconds. */
long long unixNow();

/** Unix seconds as an ISO 8601 UTC text, e.g. 2024-05-01T10:00:00Z. */
std::string isoTime (long long unixSeconds);
} // namespace orlvane::vendor
