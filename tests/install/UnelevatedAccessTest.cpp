// What the unelevated user may do with the runner's folders, asked of the system's own access
// check with that user's token: only real Windows enforces the descriptors.

#include "install/WorkFolder.h"
#include "platform/SecuredFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <windows.h>

#include <vector>

namespace dorva
{
namespace
{
    bool underWine()
    {
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }

    /** The token of this user as an unelevated program of theirs has it: the linked token of an
        elevated one, or (no split token: an administrator without UAC, as on CI machines) this
        token with the Administrators group for denying only and no privileges. An impersonation
        token (identification level, enough for AccessCheck); closed with the object. */
    struct UnelevatedToken
    {
        UnelevatedToken()
        {
            HANDLE own = nullptr;

            if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own))
                return;

            TOKEN_ELEVATION_TYPE type {};
            DWORD size = 0;
            if (GetTokenInformation (own, TokenElevationType, &type, sizeof (type), &size) && type == TokenElevationTypeFull)
            {
                // already an impersonation token (of the identification level, which AccessCheck takes)
                TOKEN_LINKED_TOKEN linked {};

                if (GetTokenInformation (own, TokenLinkedToken, &linked, sizeof (linked), &size))
                    handle = linked.LinkedToken;
            }
            else
            {
                HANDLE primary = nullptr;
                BYTE administrators[SECURITY_MAX_SID_SIZE];
                DWORD sidSize = sizeof (administrators);
                CreateWellKnownSid (WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize);
                SID_AND_ATTRIBUTES denyOnly { administrators, 0 };
                if (CreateRestrictedToken (own, DISABLE_MAX_PRIVILEGE, 1, &denyOnly, 0, nullptr, 0, nullptr, &primary))
                {
                    DuplicateToken (primary, SecurityIdentification, &handle);
                    CloseHandle (primary);
                }
            }

            CloseHandle (own);
        }

        ~UnelevatedToken()
        {
            if (handle != nullptr)
                CloseHandle (handle);
        }

        /** Whether this token gets every one of the rights on the file or folder. */
        bool isGranted (const juce::File& file, DWORD rights) const
        {
            const auto path = file.getFullPathName();
            const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
            DWORD size = 0;
            GetFileSecurityW (path.toWideCharPointer(), parts, nullptr, 0, &size);
            std::vector<BYTE> descriptor (size);

            if (size == 0 || ! GetFileSecurityW (path.toWideCharPointer(), parts, descriptor.data(), size, &size))
            {
                ADD_FAILURE() << "no descriptor of " << path;
                return true;
            }

            GENERIC_MAPPING mapping { FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS };
            MapGenericMask (&rights, &mapping);
            PRIVILEGE_SET privileges {};
            DWORD privilegesSize = sizeof (privileges), granted = 0;
            BOOL status = FALSE;

            if (! AccessCheck (descriptor.data(), handle, rights, &mapping, &privileges, &privilegesSize, &granted, &status))
            {
                ADD_FAILURE() << "AccessCheck failed on " << path << ": " << GetLastError();
                return true;
            }

            return status != FALSE;
        }

        HANDLE handle = nullptr;
    };

    struct Scratch
    {
        Scratch() { folder.deleteRecursively(); }
        ~Scratch() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlvane-unelevated-access-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    };
} // namespace

TEST (UnelevatedAccess, TheUserReadsTheWorkFolderButChangesNothingAndCannotReachTheStageFolder)
{
    if (underWine())
        GTEST_SKIP() << "Wine enforces no access lists and runs every process elevated: what the unelevated user may do "
                        "with the work and stage folders is for real Windows to show";

    const Scratch scratch;
    ASSERT_TRUE (scratch.folder.createDirectory());
    const auto work = scratch.folder.getChildFile ("work");
    const auto stage = work.getChildFile ("stage");
    ASSERT_TRUE (platform::createSecuredFolder (work.getFullPathName(), workFolderSddl));
    ASSERT_TRUE (platform::createSecuredFolder (stage.getFullPathName(), stageFolderSddl));
    // what the runner writes into them, inheriting their access lists
    const auto status = work.getChildFile ("status.json");
    const auto staged = stage.getChildFile ("setup.exe");
    ASSERT_TRUE (status.replaceWithText ("{}"));
    ASSERT_TRUE (staged.replaceWithText ("MZ"));

    const UnelevatedToken user;
    ASSERT_NE (user.handle, nullptr) << "no unelevated token: " << GetLastError();

    const struct
    {
        const char* what;
        juce::File file;
        DWORD rights;
        bool granted;
    } cases[] = {
        { "list the work folder", work, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, true },
        { "read status.json", status, FILE_READ_DATA | SYNCHRONIZE, true },
        { "add a file to the work folder", work, FILE_ADD_FILE, false },
        { "add a folder to the work folder", work, FILE_ADD_SUBDIRECTORY, false },
        { "change status.json", status, FILE_WRITE_DATA, false },
        { "delete status.json", status, DELETE, false },
        { "change the work folder's access list", work, WRITE_DAC, false },
        { "take the work folder over", work, WRITE_OWNER, false },
        { "list the stage folder", stage, FILE_LIST_DIRECTORY, false },
        { "add a file to the stage folder", stage, FILE_ADD_FILE, false },
        { "read the staged installer", staged, FILE_READ_DATA, false },
        { "replace the staged installer", staged, FILE_WRITE_DATA, false },
        { "delete the stage folder", stage, DELETE, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (user.isGranted (c.file, c.rights), c.granted) << c.what;
}
} // namespace dorva
