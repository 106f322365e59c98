#include "platform/ChildProcess.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace dorva::platform
{
namespace
{
    /** Names compare as the system sorts an environment block: without case, by code unit. */
    bool comesBefore (const EnvironmentVariable& a, const EnvironmentVariable& b)
    {
        return CompareStringOrdinal (a.name.toWideCharPointer(), -1, b.name.toWideCharPointer(), -1, TRUE) == CSTR_LESS_THAN;
    }

    /** "name=value" texts, each ended by a zero, and a zero after the last; nothing when a name
        cannot stand in a block. */
    std::optional<std::vector<wchar_t>> blockOf (Environment variables)
    {
        std::stable_sort (variables.begin(), variables.end(), comesBefore);
        std::vector<wchar_t> block;

        for (const auto& v : variables)
        {
            if (v.name.isEmpty() || v.name.indexOfChar (1, '=') >= 0)
                return std::nullopt;

            const auto text = v.name + "=" + v.value;
            const auto* wide = text.toWideCharPointer();
            block.insert (block.end(), wide, wide + wcslen (wide));
            block.push_back (0);
        }

        // an empty block still needs its two zeros
        if (block.empty())
            block.push_back (0);

        block.push_back (0);
        return block;
    }
} // namespace

int runProcess (const juce::String& commandLine, const juce::String& workingFolder, bool wait, const Environment* environment)
{
    std::optional<std::vector<wchar_t>> block;

    if (environment != nullptr)
    {
        block = blockOf (*environment);

        if (! block.has_value())
            return -1;
    }

    // CreateProcessW may write into the command line, so it gets a copy of its own
    const auto* text = commandLine.toWideCharPointer();
    std::vector<wchar_t> line (text, text + wcslen (text) + 1);

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION process {};
    const DWORD flags = CREATE_NO_WINDOW | (block.has_value() ? CREATE_UNICODE_ENVIRONMENT : 0);

    if (! CreateProcessW (nullptr, line.data(), nullptr, nullptr, FALSE, flags, block.has_value() ? block->data() : nullptr, workingFolder.isEmpty() ? nullptr : workingFolder.toWideCharPointer(), &startup, &process))
        return -1;

    int result = 0;

    if (wait)
    {
        WaitForSingleObject (process.hProcess, INFINITE);
        DWORD exitCode = 0;
        result = GetExitCodeProcess (process.hProcess, &exitCode) ? (int) exitCode : 1;
    }

    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    return result;
}
} // namespace dorva::platform
