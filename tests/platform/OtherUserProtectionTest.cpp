// The session token's protection against another user of the same computer, asked of DPAPI
// itself under a second account made for the test: only real Windows has another user.

#include "platform/DataProtection.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <lm.h>
#include <sddl.h>
#include <userenv.h>

namespace dorva::platform
{
namespace
{
    bool underWine()
    {
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }

    /** A local account of its own, logged on with its profile loaded; removed with its profile. */
    struct SecondUser
    {
        SecondUser()
        {
            const auto suffix = juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
            name = ("orlvane-t-" + suffix).toWideCharPointer();
            password = ("Ov!" + juce::Uuid().toString() + "a9Z").toWideCharPointer();
            USER_INFO_1 info {};
            info.usri1_name = name.data();
            info.usri1_password = password.data();
            info.usri1_priv = USER_PRIV_USER;
            info.usri1_flags = UF_SCRIPT | UF_DONT_EXPIRE_PASSWD;
            DWORD badField = 0;
            created = NetUserAdd (nullptr, 1, (LPBYTE) &info, &badField) == NERR_Success;

            if (created && LogonUserW (name.c_str(), L".", password.c_str(), LOGON32_LOGON_INTERACTIVE, LOGON32_PROVIDER_DEFAULT, &token))
            {
                profile.dwSize = sizeof (profile);
                profile.lpUserName = name.data();
                profile.dwFlags = PI_NOUI;
                loaded = LoadUserProfileW (token, &profile);
            }
        }

        ~SecondUser()
        {
            if (loaded)
                UnloadUserProfile (token, profile.hProfile);

            if (token != nullptr)
            {
                // the profile folder goes with the account, by its SID
                BYTE sid[SECURITY_MAX_SID_SIZE];
                DWORD sidSize = sizeof (sid), domainSize = 256;
                wchar_t domain[256];
                SID_NAME_USE use {};
                LPWSTR sidText = nullptr;

                if (LookupAccountNameW (nullptr, name.c_str(), sid, &sidSize, domain, &domainSize, &use) && ConvertSidToStringSidW (sid, &sidText))
                {
                    DeleteProfileW (sidText, nullptr, nullptr);
                    LocalFree (sidText);
                }

                CloseHandle (token);
            }

            if (created)
                NetUserDel (nullptr, name.c_str());
        }

        bool ready() const { return loaded != FALSE; }

        std::wstring name, password;
        bool created = false;
        HANDLE token = nullptr;
        PROFILEINFOW profile {};
        BOOL loaded = FALSE;
    };

    juce::MemoryBlock bytesOf (const char* text) { return { text, std::strlen (text) }; }
} // namespace

TEST (OtherUserProtection, AnotherUserOfTheComputerCannotReadTheSessionTokenButReadsTheirOwn)
{
    if (underWine())
        GTEST_SKIP() << "Wine runs every process as the one user of the prefix: that another user of the computer cannot "
                        "unprotect the session token is for real Windows to show";

    const auto token = bytesOf ("a session token of the signed-in user");
    const auto entropy = bytesOf ("the program's entropy of 33 bytes!");
    const auto blob = protectForUser (token, "Orlvane Audio session", entropy);
    ASSERT_TRUE (blob.has_value());

    const SecondUser other;

    if (! other.created)
        GTEST_SKIP() << "a second account for the test could not be made (that needs an administrator: run the bundle "
                        "from an elevated prompt to see this)";

    ASSERT_TRUE (other.ready()) << "the second account could not log on with its profile: " << GetLastError();
    ASSERT_TRUE (ImpersonateLoggedOnUser (other.token));
    const auto theirs = protectForUser (bytesOf ("their own"), "theirs", entropy);
    const auto theirsBack = theirs ? unprotectForUser (*theirs, entropy) : std::nullopt;
    const auto ours = unprotectForUser (*blob, entropy);
    RevertToSelf();

    ASSERT_TRUE (theirsBack.has_value()) << "DPAPI does not work for the second account, so its refusal below would prove nothing";
    EXPECT_EQ (*theirsBack, bytesOf ("their own"));
    EXPECT_FALSE (ours.has_value()) << "another user read the session token";

    // and this user still reads it, and not theirs
    EXPECT_EQ (unprotectForUser (*blob, entropy).value_or (juce::MemoryBlock()), token);
    EXPECT_FALSE (unprotectForUser (*theirs, entropy).has_value());
}
} // namespace dorva::platform
