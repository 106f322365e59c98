#include "platform/SecuredFolder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace dorva::platform
{
bool createSecuredFolder (const juce::String& path, const juce::String& sddl)
{
    if (path.isEmpty() || GetFileAttributesW (path.toWideCharPointer()) != INVALID_FILE_ATTRIBUTES)
        return false;

    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.toWideCharPointer(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;

    SECURITY_ATTRIBUTES attributes {};
    attributes.nLength = sizeof (attributes);
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;

    // fails as well when something appeared at the path since the test above
    const auto created = CreateDirectoryW (path.toWideCharPointer(), &attributes) != FALSE;
    LocalFree (descriptor);
    return created;
}

namespace
{
    /** Sets the owner and protected access list that an SDDL text describes on one file, or
        with `tree` on a folder and everything below it (only what inherits from it left there).
        A tree needs an owner in the text. */
    bool setDescriptor (const juce::String& path, const juce::String& sddl, bool tree)
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;

        if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.toWideCharPointer(), SDDL_REVISION_1, &descriptor, nullptr))
            return false;

        PSID owner = nullptr;
        PACL dacl = nullptr;
        BOOL ownerDefaulted = FALSE, daclPresent = FALSE, daclDefaulted = FALSE;
        bool result = false;

        if (GetSecurityDescriptorOwner (descriptor, &owner, &ownerDefaulted) && (owner != nullptr || ! tree)
            && GetSecurityDescriptorDacl (descriptor, &daclPresent, &dacl, &daclDefaulted) && daclPresent)
        {
            SECURITY_INFORMATION parts = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;

            if (owner != nullptr)
                parts |= OWNER_SECURITY_INFORMATION;

            std::vector<wchar_t> name (path.toWideCharPointer(), path.toWideCharPointer() + path.length() + 1);
            result = (tree ? TreeResetNamedSecurityInfoW (name.data(), SE_FILE_OBJECT, parts, owner, nullptr, dacl, nullptr, FALSE, nullptr, ProgressInvokeNever, nullptr)
                           : SetNamedSecurityInfoW (name.data(), SE_FILE_OBJECT, parts, owner, nullptr, dacl, nullptr))
                     == ERROR_SUCCESS;
        }

        LocalFree (descriptor);
        return result;
    }
} // namespace

bool applySecurityDescriptor (const juce::String& path, const juce::String& sddl)
{
    return path.isNotEmpty() && setDescriptor (path, sddl, false);
}

bool takeOverFolder (const juce::String& path, const juce::String& sddl)
{
    const auto attributes = path.isEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW (path.toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return false;

    // the folder first: from then on the user can add nothing below it, and what inherits from
    // it loses the user's rights with it; then everything below: owned by the same account and
    // given only what it inherits, so that no entry the user once set on a file or folder in it
    // survives
    return setDescriptor (path, sddl, false) && setDescriptor (path, sddl, true);
}

std::optional<juce::String> securityDescriptorText (const juce::String& path)
{
    if (path.isEmpty())
        return std::nullopt;

    constexpr SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (GetNamedSecurityInfoW (path.toWideCharPointer(), SE_FILE_OBJECT, parts, nullptr, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return std::nullopt;

    std::optional<juce::String> result;
    LPWSTR text = nullptr;

    if (ConvertSecurityDescriptorToStringSecurityDescriptorW (descriptor, SDDL_REVISION_1, parts, &text, nullptr) && text != nullptr)
        result = juce::String (text);

    LocalFree (text);
    LocalFree (descriptor);
    return result;
}
} // namespace dorva::platform
