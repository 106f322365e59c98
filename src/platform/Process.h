#pragma once

namespace dorva::platform
{
/** True when the process token reports elevation; false when the token cannot be read. */
bool isProcessElevated();

/** Milliseconds from the creation of this process (as the system recorded it) to now, or a
    negative value when the creation time cannot be read. */
double millisecondsSinceProcessStart();

/** Milliseconds since 1970-01-01 UTC by the system's precise clock, comparable across
    processes of the machine (and with the host's clock under Wine). */
double unixMillisecondsNow();
} // namespace dorva::platform
