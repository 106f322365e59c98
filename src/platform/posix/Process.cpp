#include "platform/Process.h"

#include <juce_core/juce_core.h>

#include <ctime>
#include <unistd.h>

namespace dorva::platform
{
// The native build only serves tests; root stands in for an elevated token.
bool isProcessElevated()
{
    return geteuid() == 0;
}

double millisecondsSinceProcessStart()
{
    // the 22nd field of /proc/self/stat: the start in clock ticks after boot; the command name
    // in brackets may hold blanks, so the fields are counted after its closing bracket
    const auto stat = juce::File ("/proc/self/stat").loadFileAsString();
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    const auto ticksPerSecond = (double) sysconf (_SC_CLK_TCK);
    timespec sinceBoot {};

    if (fields.size() < 21 || ticksPerSecond <= 0 || clock_gettime (CLOCK_BOOTTIME, &sinceBoot) != 0)
        return -1.0;

    const auto started = fields[19].getLargeIntValue() / ticksPerSecond;
    return ((double) sinceBoot.tv_sec + (double) sinceBoot.tv_nsec / 1e9 - started) * 1000.0;
}

double unixMillisecondsNow()
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1e6;
}
} // namespace dorva::platform
