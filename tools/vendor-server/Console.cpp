#include "Console.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace orlvane::vendor
{
namespace
{
    std::mutex consoleLock;
    std::atomic<bool> quietConsole { false };
} // namespace

void consoleLine (const std::string& text)
{
    const auto time = isoTime (unixNow());
    const std::lock_guard<std::mutex> guard (consoleLock);
    std::fprintf (stdout, "%s %s\n", time.c_str(), text.c_str());
    std::fflush (stdout);
}

void setConsoleQuiet (bool quiet) { quietConsole = quiet; }
bool consoleQuiet() { return quietConsole; }

long long unixNow()
{
    return (long long) std::chrono::duration_cast<std::chrono::seconds> (std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string isoTime (long long unixSeconds)
{
    const auto t = (std::time_t) unixSeconds;
    std::tm parts {};
#ifdef _WIN32
    gmtime_s (&parts, &t);
#else
    gmtime_r (&t, &parts);
#endif
    char text[32];
    std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}
} // namespace orlvane::vendor
