#include "platform/FileOwner.h"

#include <windows.h>

#include <aclapi.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdint>

#include <vector>

namespace dorva::platform
{
std::optional<juce::String> fileOwnerSid (const juce::String& path)
{
    if (path.isEmpty())
        return std::nullopt;

    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    // the owner points into the descriptor, which is freed last
    if (GetNamedSecurityInfoW (path.toWideCharPointer(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return std::nullopt;

    std::optional<juce::String> result;
    LPWSTR text = nullptr;

    if (owner != nullptr && IsValidSid (owner) && ConvertSidToStringSidW (owner, &text) && text != nullptr)
        result = juce::String (text);

    LocalFree (text);
    LocalFree (descriptor);
    return result;
}

juce::String currentUserSid()
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};

    std::vector<std::uint8_t> buffer (512, 0);
    DWORD needed = 0;
    juce::String result;
    LPWSTR text = nullptr;

    if (GetTokenInformation (token, TokenUser, buffer.data(), (DWORD) buffer.size(), &needed)
        && ConvertSidToStringSidW (reinterpret_cast<TOKEN_USER*> (buffer.data())->User.Sid, &text) && text != nullptr)
        result = juce::String (text);

    LocalFree (text);
    CloseHandle (token);
    return result;
}

namespace
{
    juce::String ownProfileFolder()
    {
        PWSTR path = nullptr;
        juce::String result;

        if (SUCCEEDED (SHGetKnownFolderPath (FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
            result = juce::String (path);

        CoTaskMemFree (path);
        return result;
    }
} // namespace

std::optional<juce::String> profileFolderOf (const juce::String& sid)
{
    if (sid.isEmpty() || ! sid.startsWith ("S-") || ! sid.containsOnly ("S-0123456789"))
        return std::nullopt;

    const auto key = "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sid;
    std::vector<wchar_t> buffer (1024, 0);
    auto bytes = (DWORD) (buffer.size() * sizeof (wchar_t));

    // usually REG_EXPAND_SZ, which RRF_RT_REG_EXPAND_SZ expands
    juce::String path;

    if (RegGetValueW (HKEY_LOCAL_MACHINE, key.toWideCharPointer(), L"ProfileImagePath", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, buffer.data(), &bytes)
        == ERROR_SUCCESS)
        path = juce::String (buffer.data());
    else if (sid == currentUserSid())
        path = ownProfileFolder(); // the same account as this process (Wine lists no profiles)

    if (path.isEmpty())
        return std::nullopt;

    return path.trimCharactersAtEnd ("\\/");
}
} // namespace dorva::platform
