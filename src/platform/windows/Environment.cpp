#include "platform/Environment.h"

#include <windows.h>

#include <userenv.h>

#include <vector>

namespace dorva::platform
{
std::optional<juce::String> environmentVariable (const juce::String& name)
{
    std::vector<wchar_t> buffer (256, 0);

    // the variable may grow between the two calls, so ask until it fits
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        SetLastError (ERROR_SUCCESS);
        const auto length = GetEnvironmentVariableW (name.toWideCharPointer(), buffer.data(), (DWORD) buffer.size());

        if (length == 0)
        {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;

            return juce::String();
        }

        if (length < buffer.size())
            return juce::String (buffer.data(), (size_t) length);

        buffer.assign ((size_t) length + 1, 0);
    }

    return std::nullopt;
}

std::optional<Environment> systemEnvironment()
{
    void* block = nullptr;

    // without a token: the system's variables only, none of this process's or the user's
    if (! CreateEnvironmentBlock (&block, nullptr, FALSE) || block == nullptr)
        return std::nullopt;

    Environment result;

    for (auto* entry = static_cast<const wchar_t*> (block); *entry != 0; entry += wcslen (entry) + 1)
    {
        const juce::String text (entry);
        // a name may itself begin with "=" (the hidden per-drive folders)
        const auto equals = text.indexOfChar (1, '=');

        if (equals > 0)
            result.push_back ({ text.substring (0, equals), text.substring (equals + 1) });
    }

    DestroyEnvironmentBlock (block);
    return result;
}
} // namespace dorva::platform
