// The installer of Orlvane Audio Manager itself. It carries the new OrlvaneAudioManager.exe as its
// resource 1 (RCDATA), puts it into the Manager's folder once the running program has let go of
// the old file, and starts the program again when the Manager started the update.

#include "SetupSupport.h"

#include <restartmanager.h>
#include <tlhelp32.h>
#include <userenv.h>

#include <cstdint>
#include <vector>

namespace orlvane::sample
{
namespace
{
    const std::wstring version = widen (ORLVANE_MANAGER_SETUP_VERSION);
    const std::wstring title = L"Orlvane Audio Manager " + version;
    const std::wstring exeName = L"OrlvaneAudioManager.exe";
    const std::wstring locationKey = L"Software\\Orlvane Audio\\Manager";
    const std::wstring locationValue = L"InstallDir";

    constexpr DWORD politeWaitMs = 10000; // the Manager quits by itself once its update has started
    constexpr DWORD givingUpMs = 60000;
    constexpr DWORD retryMs = 250;

    /** "/DIR=", else the folder this installer recorded last time, else the default one. */
    std::wstring installFolder (const Switches& switches)
    {
        if (! switches.dir.empty())
            return switches.dir;

        if (const auto recorded = readRegistryString (HKEY_LOCAL_MACHINE, locationKey, locationValue))
            if (const auto folder = absoluteFolder (*recorded); ! folder.empty())
                return folder;

        return join (join (programFilesFolder(), L"Orlvane Audio"), L"Orlvane Audio Manager");
    }

    std::optional<std::string> carriedProgram()
    {
        const auto resource = FindResourceW (nullptr, MAKEINTRESOURCEW (1), MAKEINTRESOURCEW (10)); // RT_RCDATA

        if (resource == nullptr)
            return std::nullopt;

        const auto size = SizeofResource (nullptr, resource);
        const auto loaded = LoadResource (nullptr, resource);
        const auto* bytes = loaded != nullptr ? static_cast<const char*> (LockResource (loaded)) : nullptr;

        if (bytes == nullptr || size == 0)
            return std::nullopt;

        return std::string (bytes, size);
    }

    /** Asks whatever holds the file to close, the way Windows does before an update. */
    void askProgramToClose (const std::wstring& path, Log& log)
    {
        DWORD session = 0;
        WCHAR key[CCH_RM_SESSION_KEY + 1] {};

        if (RmStartSession (&session, 0, key) != ERROR_SUCCESS)
        {
            log.line (L"The Restart Manager is not available");
            return;
        }

        LPCWSTR files[] = { path.c_str() };

        if (RmRegisterResources (session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS)
            log.line (L"Asked the running program to close (result " + decimal (RmShutdown (session, 0, nullptr)) + L")");

        RmEndSession (session);
    }

    bool isInUse (DWORD error)
    {
        return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
    }

    /** Moves the staged file over the target, waiting while the old program still runs. */
    bool replaceProgram (const std::wstring& staged, const std::wstring& target, const Switches& switches, Log& log)
    {
        const auto started = GetTickCount64();
        bool asked = false, waitingLogged = false;

        for (;;)
        {
            if (MoveFileExW (staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return true;

            const auto error = GetLastError();

            if (! isInUse (error))
            {
                log.line (L"Could not replace " + target + L" (error " + decimal (error) + L")");
                return false;
            }

            const auto elapsed = GetTickCount64() - started;

            if (! waitingLogged)
            {
                log.line (L"Waiting for the running program to quit");
                waitingLogged = true;
            }

            if (switches.closeApplications && ! asked && elapsed >= politeWaitMs)
            {
                askProgramToClose (target, log);
                asked = true;
            }

            if (elapsed >= givingUpMs)
                break;

            Sleep (retryMs);
        }

        // a program that does not quit keeps running its old file under another name; the next
        // start gets the new one
        const auto aside = target + L".old-" + decimal ((std::int64_t) GetTickCount64());

        if (MoveFileExW (target.c_str(), aside.c_str(), 0) && MoveFileExW (staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        {
            deleteAtReboot (aside);
            log.line (L"The old program still runs; its file was moved to " + aside);
            return true;
        }

        log.line (L"Could not replace " + target + L" (error " + decimal (GetLastError()) + L")");
        return false;
    }

    bool isElevated()
    {
        HANDLE token = nullptr;

        if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
            return false;

        TOKEN_ELEVATION elevation {};
        DWORD size = 0;
        const bool elevated = GetTokenInformation (token, TokenElevation, &elevation, sizeof (elevation), &size) && elevation.TokenIsElevated != 0;
        CloseHandle (token);
        return elevated;
    }

    /** The process of the user's desktop shell: the owner of the shell window, else of the
        taskbar. Wine's explorer.exe runs the desktop and the notification area (a "Shell_TrayWnd"
        window) but sets no shell window, so GetShellWindow gives nothing there. */
    DWORD shellProcessId()
    {
        for (const auto window : { GetShellWindow(), FindWindowW (L"Shell_TrayWnd", nullptr) })
        {
            DWORD id = 0;

            if (window != nullptr && GetWindowThreadProcessId (window, &id) != 0 && id != 0)
                return id;
        }

        return 0;
    }

    /** The environment block the shell itself runs with, read from its process parameters: what
        a program the user starts from the desktop gets (under Wine also the session's display,
        which no environment made from the user's profile holds). */
    std::vector<wchar_t> environmentOf (HANDLE process)
    {
        using Query = LONG (WINAPI*) (HANDLE, int, void*, ULONG, ULONG*);
        const auto query = reinterpret_cast<Query> (reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"ntdll.dll"), "NtQueryInformationProcess")));

        struct BasicInformation
        {
            LONG exitStatus;
            void* pebBaseAddress;
            ULONG_PTR affinityMask;
            LONG basePriority;
            ULONG_PTR processId, parentProcessId;
        } basic {};

        auto read = [process] (const void* address, void* into, SIZE_T size)
        {
            SIZE_T got = 0;
            return ReadProcessMemory (process, address, into, size, &got) && got == size;
        };

        // the process parameters' pointer in the 64-bit PEB, and the environment's in them
        constexpr SIZE_T parametersInPeb = 0x20, environmentInParameters = 0x80;
        const char* parameters = nullptr;
        const char* environment = nullptr;

        if (query == nullptr || query (process, 0 /* ProcessBasicInformation */, &basic, sizeof (basic), nullptr) != 0
            || ! read (static_cast<const char*> (basic.pebBaseAddress) + parametersInPeb, &parameters, sizeof (parameters))
            || ! read (parameters + environmentInParameters, &environment, sizeof (environment)) || environment == nullptr)
            return {};

        // page by page up to its closing empty string, at most 1 MiB
        constexpr std::size_t page = 4096, limit = 1 << 20;
        std::vector<wchar_t> block;
        auto at = reinterpret_cast<std::uintptr_t> (environment);

        while (block.size() * sizeof (wchar_t) < limit)
        {
            const auto size = page - (at % page);
            std::vector<wchar_t> chunk (size / sizeof (wchar_t));

            if (! read (reinterpret_cast<const void*> (at), chunk.data(), chunk.size() * sizeof (wchar_t)))
                return {};

            for (const auto c : chunk)
            {
                const bool endOfBlock = c == 0 && ! block.empty() && block.back() == 0;
                block.push_back (c);

                if (endOfBlock)
                    return block;
            }

            at += size;
        }

        return {};
    }

    /** The program's processes this setup descends from: the runner that started it and the
        desktop program that started the runner (one snapshot, taken at the start, while the
        runner still waits for this process to have started). */
    std::vector<HANDLE> programAncestors()
    {
        std::vector<HANDLE> ancestors;
        const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPPROCESS, 0);

        if (snapshot == INVALID_HANDLE_VALUE)
            return ancestors;

        std::vector<PROCESSENTRY32W> processes;
        PROCESSENTRY32W entry {};
        entry.dwSize = sizeof (entry);

        for (auto more = Process32FirstW (snapshot, &entry); more; more = Process32NextW (snapshot, &entry))
            processes.push_back (entry);

        CloseHandle (snapshot);

        auto parentOfProcess = [&processes] (DWORD id) -> const PROCESSENTRY32W*
        {
            for (const auto& p : processes)
                if (p.th32ProcessID == id)
                    for (const auto& parent : processes)
                        if (parent.th32ProcessID == p.th32ParentProcessID && parent.th32ProcessID != id)
                            return &parent;

            return nullptr;
        };

        auto id = GetCurrentProcessId();

        for (int generation = 0; generation < 2; ++generation)
        {
            const auto* parent = parentOfProcess (id);

            if (parent == nullptr || ! equalsIgnoringCase (parent->szExeFile, exeName))
                break;

            if (const auto handle = OpenProcess (SYNCHRONIZE, FALSE, parent->th32ProcessID))
                ancestors.push_back (handle);

            id = parent->th32ProcessID;
        }

        return ancestors;
    }

    /** The Manager quits once its update started; a new start before it ended would only hand
        its command line to the old one, which then ends. */
    void waitForTheOldProgram (std::vector<HANDLE>& ancestors, Log& log)
    {
        if (ancestors.empty())
            return;

        if (WaitForMultipleObjects ((DWORD) ancestors.size(), ancestors.data(), TRUE, 0) == WAIT_TIMEOUT)
        {
            log.line (L"Waiting for the old program to end");

            if (WaitForMultipleObjects ((DWORD) ancestors.size(), ancestors.data(), TRUE, givingUpMs) == WAIT_TIMEOUT)
                log.line (L"The old program still runs; starting the new one anyway");
        }

        for (auto handle : ancestors)
            CloseHandle (handle);

        ancestors.clear();
    }

    /** Starts the program as the signed-in user, never with this installer's administrator
        rights: with the token and the environment of the desktop shell. Without a shell it is
        not started. */
    void startProgram (const std::wstring& target, std::vector<HANDLE>& ancestors, Log& log)
    {
        auto commandLine = L"\"" + target + L"\"";
        const auto folder = parentOf (target);
        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        PROCESS_INFORMATION process {};
        bool started = false;

        waitForTheOldProgram (ancestors, log);

        if (! isElevated())
        {
            started = CreateProcessW (target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process);
        }
        else if (const auto shellId = shellProcessId(); shellId != 0)
        {
            HANDLE shellProcess = OpenProcess (PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, shellId);
            HANDLE shellToken = nullptr, token = nullptr;
            void* profileEnvironment = nullptr;

            if (shellProcess != nullptr && OpenProcessToken (shellProcess, TOKEN_DUPLICATE | TOKEN_QUERY, &shellToken)
                && DuplicateTokenEx (shellToken, TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID, nullptr, SecurityImpersonation, TokenPrimary, &token))
            {
                auto environment = environmentOf (shellProcess);
                void* block = environment.data();

                if (environment.empty())
                {
                    log.line (L"The shell's environment could not be read; using one made from the user's profile");
                    block = CreateEnvironmentBlock (&profileEnvironment, token, FALSE) ? profileEnvironment : nullptr;
                }

                started = CreateProcessWithTokenW (token, 0, target.c_str(), commandLine.data(), CREATE_UNICODE_ENVIRONMENT, block, folder.c_str(), &startup, &process);
            }

            if (profileEnvironment != nullptr)
                DestroyEnvironmentBlock (profileEnvironment);

            for (auto handle : { token, shellToken, shellProcess })
                if (handle != nullptr)
                    CloseHandle (handle);
        }
        else
        {
            log.line (L"No desktop shell to start the program as the user; it is not started");
            return;
        }

        if (! started)
        {
            log.line (L"Could not start " + target + L" (error " + decimal (GetLastError()) + L")");
            return;
        }

        log.line (L"Started " + target + L", process " + decimal (process.dwProcessId));
        CloseHandle (process.hThread);
        CloseHandle (process.hProcess);
    }

    int runSetup (const Switches& switches, Log& log)
    {
        auto ancestors = switches.fromManager ? programAncestors() : std::vector<HANDLE>();

        if (! claimSingleInstance (L"Global\\OrlvaneAudioManagerSetup"))
        {
            log.line (L"Another setup of Orlvane Audio Manager is running");
            return exitAlreadyRunning;
        }

        if (! askUser (switches, title, L"Install " + title + L"?"))
            return exitCancelled;

        const auto folder = installFolder (switches);
        const auto target = join (folder, exeName);
        const auto staged = target + L".new";
        log.line (L"Install folder: " + folder);

        const auto program = carriedProgram();
        std::vector<std::wstring> created;

        if (! program)
        {
            log.line (L"This setup carries no program");
            return exitFailed;
        }

        if (! createFolders (folder, created) || ! writeFileReplacing (staged, *program))
        {
            log.line (L"Could not write " + staged + L" (error " + decimal (GetLastError()) + L")");
            tellUser (switches, title, L"Orlvane Audio Manager could not be updated. See the setup log for details.", true);
            return exitFailed;
        }

        if (! replaceProgram (staged, target, switches, log))
        {
            deleteFileIfPresent (staged);
            tellUser (switches, title, L"Orlvane Audio Manager could not be updated. See the setup log for details.", true);
            return exitFailed;
        }

        log.line (L"Wrote " + target);

        if (! writeRegistryString (HKEY_LOCAL_MACHINE, locationKey, locationValue, folder))
            log.line (L"Could not record the install folder");

        if (switches.fromManager && ! switches.noRestartApplications)
            startProgram (target, ancestors, log);
        else
            tellUser (switches, title, title + L" is installed.", false);

        return exitSuccess;
    }
} // namespace
} // namespace orlvane::sample

int WINAPI wWinMain (HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace orlvane::sample;

    const auto switches = parseCommandLine();
    std::wstring logPath;

    // the Manager gives no "/LOG": its update is logged in the temporary folder all the same
    if (switches.log || switches.fromManager)
        logPath = switches.log && ! switches.log->empty() ? *switches.log : join (tempFolder(), L"orlvane-audio-manager-setup.log");

    Log log;
    log.open (logPath);
    log.line (L"Setup of " + title);
    log.line (L"Command line: " + std::wstring (GetCommandLineW()));

    if (! switches.error.empty())
    {
        log.line (L"Refused: " + switches.error);
        tellUser (switches, title, L"The setup cannot start: " + switches.error, true);
        return exitBadArguments;
    }

    const auto result = runSetup (switches, log);
    log.line (L"Exit code " + decimal (result));
    return result;
}
