#include "platform/Process.h"

#include <windows.h>

namespace dorva::platform
{
bool isProcessElevated()
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;

    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    const auto ok = GetTokenInformation (token, TokenElevation, &elevation, sizeof (elevation), &size);
    CloseHandle (token);

    return ok && size == sizeof (elevation) && elevation.TokenIsElevated != 0;
}

namespace
{
    // 100 ns units since 1601-01-01
    ULONGLONG ticksOf (const FILETIME& t)
    {
        return ((ULONGLONG) t.dwHighDateTime << 32) | t.dwLowDateTime;
    }

    ULONGLONG ticksNow()
    {
        FILETIME now {};
        GetSystemTimePreciseAsFileTime (&now);
        return ticksOf (now);
    }

    constexpr ULONGLONG ticksTo1970 = 116444736000000000ULL;
} // namespace

double millisecondsSinceProcessStart()
{
    FILETIME created {}, exited {}, kernel {}, user {};

    if (! GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1.0;

    return (double) ((LONGLONG) ticksNow() - (LONGLONG) ticksOf (created)) / 10000.0;
}

double unixMillisecondsNow()
{
    return (double) (ticksNow() - ticksTo1970) / 10000.0;
}
} // namespace dorva::platform
