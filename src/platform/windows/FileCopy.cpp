#include "platform/FileCopy.h"

#include "platform/FileOwner.h"

#include <windows.h>

#include <aclapi.h>
#include <authz.h>
#include <sddl.h>

#include <vector>

namespace dorva::platform
{
namespace
{
    struct Handle
    {
        explicit Handle (HANDLE h)
            : handle (h)
        {
        }
        ~Handle() { close(); }
        Handle (const Handle&) = delete;
        Handle& operator= (const Handle&) = delete;

        bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

        void close()
        {
            if (isOpen())
                CloseHandle (handle);

            handle = INVALID_HANDLE_VALUE;
        }

        HANDLE handle;
    };

    constexpr DWORD blockBytes = 1048576;

    bool copyBytes (HANDLE from, HANDLE to, juce::int64 count)
    {
        std::vector<char> block (blockBytes);

        while (count > 0)
        {
            const auto wanted = (DWORD) juce::jmin<juce::int64> (count, blockBytes);
            DWORD read = 0, written = 0;

            if (! ReadFile (from, block.data(), wanted, &read, nullptr) || read == 0)
                return false;

            if (! WriteFile (to, block.data(), read, &written, nullptr) || written != read)
                return false;

            count -= read;
        }

        return true;
    }

    /** Whether a token may read what the descriptor guards. */
    bool tokenMayRead (HANDLE token, PSECURITY_DESCRIPTOR descriptor)
    {
        GENERIC_MAPPING mapping { FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS };
        std::vector<std::uint8_t> privileges (256, 0);
        auto privilegesSize = (DWORD) privileges.size();
        DWORD granted = 0;
        BOOL allowed = FALSE;

        return AccessCheck (descriptor, token, FILE_GENERIC_READ, &mapping, reinterpret_cast<PPRIVILEGE_SET> (privileges.data()), &privilegesSize, &granted, &allowed)
               && allowed && (granted & FILE_GENERIC_READ) == FILE_GENERIC_READ;
    }

    /** This process's account: with its own rights as the user has them unelevated (the linked
        token of an elevated process), else with its own. */
    bool ownAccountMayRead (PSECURITY_DESCRIPTOR descriptor)
    {
        HANDLE own = nullptr;

        if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own))
            return false;

        bool result = false;
        TOKEN_LINKED_TOKEN linked {};
        DWORD size = 0;

        if (GetTokenInformation (own, TokenLinkedToken, &linked, sizeof (linked), &size) && linked.LinkedToken != nullptr)
        {
            result = tokenMayRead (linked.LinkedToken, descriptor);
            CloseHandle (linked.LinkedToken);
        }
        else if (HANDLE identification = nullptr; DuplicateToken (own, SecurityIdentification, &identification))
        {
            result = tokenMayRead (identification, descriptor);
            CloseHandle (identification);
        }

        CloseHandle (own);
        return result;
    }

    /** Another account (an administrator's consent for a standard user): its groups as the
        system reports them for its identifier. */
    bool accountMayRead (const juce::String& sidText, PSECURITY_DESCRIPTOR descriptor)
    {
        PSID sid = nullptr;

        if (! ConvertStringSidToSidW (sidText.toWideCharPointer(), &sid))
            return false;

        bool result = false;
        AUTHZ_RESOURCE_MANAGER_HANDLE manager = nullptr;
        AUTHZ_CLIENT_CONTEXT_HANDLE context = nullptr;
        LUID none {};

        if (AuthzInitializeResourceManager (AUTHZ_RM_FLAG_NO_AUDIT, nullptr, nullptr, nullptr, nullptr, &manager)
            && AuthzInitializeContextFromSid (0, sid, manager, nullptr, none, nullptr, &context))
        {
            AUTHZ_ACCESS_REQUEST request {};
            request.DesiredAccess = FILE_GENERIC_READ;
            ACCESS_MASK granted = 0;
            DWORD error = ERROR_ACCESS_DENIED;
            AUTHZ_ACCESS_REPLY reply {};
            reply.ResultListLength = 1;
            reply.GrantedAccessMask = &granted;
            reply.Error = &error;

            result = AuthzAccessCheck (0, context, &request, nullptr, descriptor, nullptr, 0, &reply, nullptr) && error == ERROR_SUCCESS
                     && (granted & FILE_GENERIC_READ) == FILE_GENERIC_READ;
        }

        if (context != nullptr)
            AuthzFreeContext (context);

        if (manager != nullptr)
            AuthzFreeResourceManager (manager);

        LocalFree (sid);
        return result;
    }

    /** Judged on the open file's own descriptor, not on a path that could name another file
        by now. */
    bool readerMayRead (HANDLE file, const juce::String& readerSid)
    {
        if (readerSid.isEmpty())
            return false;

        PSECURITY_DESCRIPTOR descriptor = nullptr;

        if (GetSecurityInfo (file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr, &descriptor)
            != ERROR_SUCCESS)
            return false;

        const auto result = readerSid == currentUserSid() ? ownAccountMayRead (descriptor) : accountMayRead (readerSid, descriptor);
        LocalFree (descriptor);
        return result;
    }
} // namespace

bool copyExactFile (const juce::String& source, juce::int64 expectedSize, const juce::String& destination, const juce::String& readerSid)
{
    if (expectedSize <= 0 || source.isEmpty() || destination.isEmpty())
        return false;

    Handle from (CreateFileW (source.toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));

    if (! from.isOpen())
        return false;

    BY_HANDLE_FILE_INFORMATION info {};

    // first: what follows must tell an account nothing about a file it may not read
    if (! readerMayRead (from.handle, readerSid) || ! GetFileInformationByHandle (from.handle, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
        || (((juce::int64) info.nFileSizeHigh << 32) | (juce::int64) info.nFileSizeLow) != expectedSize)
        return false;

    Handle to (CreateFileW (destination.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));

    if (! to.isOpen())
        return false;

    if (copyBytes (from.handle, to.handle, expectedSize))
        return true;

    to.close();
    DeleteFileW (destination.toWideCharPointer());
    return false;
}
} // namespace dorva::platform
