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

std::string escapedLine (const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    const auto hex = [] (unsigned char b)
    { return std::string { digits[b >> 4], digits[b & 15] }; };
    std::string result;
    result.reserve (text.size());

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto b = (unsigned char) text[i];
        const auto next = i + 1 < text.size() ? (unsigned char) text[i + 1] : 0;
        const auto third = i + 2 < text.size() ? (unsigned char) text[i + 2] : 0;

        if (b == '\r')
        {
            result += "\\r";
        }
        else if (b == '\n')
        {
            result += "\\n";
        }
        else if (b == '\t')
        {
            result += "\\t";
        }
        else if (b < 0x20 || b == 0x7f)
        {
            result += "\\x" + hex (b);
        }
        else if (b == 0xc2 && next >= 0x80 && next <= 0x9f)
        {
            result += "\\u00" + hex (next);
            i += 1;
        }
        else if (b == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9))
        {
            result += "\\u20" + hex ((unsigned char) (third & 0x3f));
            i += 2;
        }
        else
        {
            result += (char) b;
        }
    }

    return result;
}

void consoleLine (const std::string& text)
{
    const auto time = isoTime (unixNow());
    const auto line = escapedLine (text);
    const std::lock_guard<std::mutex> guard (consoleLock);
    std::fprintf (stdout, "%s %s\n", time.c_str(), line.c_str());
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
