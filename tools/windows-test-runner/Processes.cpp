#include "Processes.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace orlvane::testrunner
{
std::wstring quoteArgument (const std::wstring& argument)
{
    if (! argument.empty() && argument.find_first_of (L" \t\"") == std::wstring::npos)
        return argument;

    std::wstring text = L"\"";
    std::size_t backslashes = 0;

    for (const wchar_t c : argument)
    {
        if (c == L'\\')
        {
            ++backslashes;
            continue;
        }

        text.append (c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }

    text.append (backslashes * 2, L'\\');
    return text + L"\"";
}

bool fileExists (const std::wstring& path)
{
    const auto attributes = ::GetFileAttributesW (path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool makeFolders (const std::wstring& path)
{
    const auto attributes = ::GetFileAttributesW (path.c_str());

    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

    const auto slash = path.find_last_of (L"\\/");

    if (slash != std::wstring::npos && slash > 2)
        makeFolders (path.substr (0, slash));

    return ::CreateDirectoryW (path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

void removeFolder (const std::wstring& path)
{
    WIN32_FIND_DATAW found {};
    const HANDLE search = ::FindFirstFileW ((path + L"\\*").c_str(), &found);

    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring name = found.cFileName;

            if (name == L"." || name == L"..")
                continue;

            const auto child = path + L"\\" + name;

            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                removeFolder (child);
            else
            {
                ::SetFileAttributesW (child.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW (child.c_str());
            }
        } while (::FindNextFileW (search, &found));

        ::FindClose (search);
    }

    ::RemoveDirectoryW (path.c_str());
}

std::string readText (const std::wstring& path)
{
    std::ifstream in (std::filesystem::path (path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace
{
    std::wstring commandLineOf (const std::wstring& program, const std::vector<std::wstring>& arguments)
    {
        auto line = quoteArgument (program);

        for (const auto& a : arguments)
            line += L" " + quoteArgument (a);

        return line;
    }

    std::wstring upper (std::wstring text)
    {
        std::transform (text.begin(), text.end(), text.begin(), [] (wchar_t c)
                        { return (wchar_t)::towupper (c); });
        return text;
    }

    /** The runner's environment with the variables put over it, as a block for CreateProcess. */
    std::wstring environmentBlock (const std::vector<std::wstring>& variables)
    {
        std::map<std::wstring, std::wstring> byName; // by the upper-case name: Windows' names ignore case
        const auto add = [&] (const std::wstring& entry)
        {
            const auto equals = entry.find (L'=', 1);

            if (equals != std::wstring::npos)
                byName[upper (entry.substr (0, equals))] = entry;
        };

        if (auto* strings = ::GetEnvironmentStringsW())
        {
            for (auto* p = strings; *p != 0; p += std::wcslen (p) + 1)
                add (p);

            ::FreeEnvironmentStringsW (strings);
        }

        for (const auto& v : variables)
            add (v);

        std::wstring block;

        for (const auto& [name, entry] : byName)
            block += entry + L'\0';

        return block + L'\0';
    }

    HANDLE inheritableFile (const std::wstring& path, DWORD access, DWORD disposition)
    {
        SECURITY_ATTRIBUTES inherited { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
        return ::CreateFileW (path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    /** Starts the program suspended with its output in the log; false with the error. */
    bool startProcess (const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& workingFolder, const std::wstring* environment, const std::wstring& logPath, PROCESS_INFORMATION& process, std::wstring& error)
    {
        const HANDLE log = inheritableFile (logPath, GENERIC_WRITE, CREATE_ALWAYS);
        const HANDLE input = inheritableFile (L"NUL", GENERIC_READ, OPEN_EXISTING);
        STARTUPINFOW startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = log;
        startup.hStdError = log;
        auto commandLine = commandLineOf (program, arguments);
        const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW;
        const bool started = ::CreateProcessW (program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, environment != nullptr ? (void*) environment->c_str() : nullptr, workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process);

        if (! started)
            error = L"cannot start " + program + L" (error " + std::to_wstring (::GetLastError()) + L")";

        for (const auto h : { log, input })
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle (h);

        return started;
    }
} // namespace

ProcessResult runProgram (const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& workingFolder, const std::vector<std::wstring>& environment, const std::wstring& logPath, int timeoutSeconds, const std::function<void()>& everyFewMilliseconds)
{
    ProcessResult result;
    const auto block = environmentBlock (environment);
    PROCESS_INFORMATION process {};
    const auto begin = std::chrono::steady_clock::now();

    if (! startProcess (program, arguments, workingFolder, &block, logPath, process, result.error))
        return result;

    // the test and whatever it starts, so that a test out of time is ended whole
    const HANDLE job = ::CreateJobObjectW (nullptr, nullptr);

    if (job != nullptr)
        ::AssignProcessToJobObject (job, process.hProcess);

    ::ResumeThread (process.hThread);
    ::CloseHandle (process.hThread);
    result.started = true;

    const auto deadline = begin + std::chrono::seconds (timeoutSeconds);
    bool running = true;

    while (running && std::chrono::steady_clock::now() < deadline)
    {
        running = ::WaitForSingleObject (process.hProcess, 50) == WAIT_TIMEOUT;

        if (running && everyFewMilliseconds)
            everyFewMilliseconds();
    }

    if (running)
    {
        result.timedOut = true;

        if (job == nullptr || ! ::TerminateJobObject (job, 1))
            ::TerminateProcess (process.hProcess, 1);

        ::WaitForSingleObject (process.hProcess, 10000);
    }

    ::GetExitCodeProcess (process.hProcess, &result.exitCode);
    ::CloseHandle (process.hProcess);

    if (job != nullptr)
        ::CloseHandle (job);

    result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    return result;
}

ServerProcess::~ServerProcess()
{
    stop();
}

std::wstring ServerProcess::start (const std::wstring& serverProgram, const std::vector<std::wstring>& serverArguments, const std::wstring& stateFolder, const std::wstring& folder)
{
    program = serverProgram;
    arguments = serverArguments;
    state = stateFolder;
    workingFolder = folder;
    removeFolder (state);

    if (! makeFolders (state))
        return L"cannot make " + state;

    return waitUntilListening();
}

std::wstring ServerProcess::waitUntilListening()
{
    const auto portFile = state + L"\\port";
    ::DeleteFileW (portFile.c_str());
    auto all = arguments;

    // a resumed server takes the port it had: the last --port counts
    if (! port.empty())
    {
        all.push_back (L"--port");
        all.push_back (port);
    }

    std::wstring error;

    if (! startProcess (program, all, workingFolder, nullptr, state + L"\\server.log", process, error))
        return error;

    ::ResumeThread (process.hThread);

    for (int waited = 0; waited < 600; ++waited)
    {
        const auto text = readText (portFile);

        if (! text.empty() && text.back() == '\n')
        {
            port = std::to_wstring (std::stoi (text));
            return {};
        }

        if (::WaitForSingleObject (process.hProcess, 100) == WAIT_OBJECT_0)
        {
            stop();
            return L"the server ended at once (see " + state + L"\\server.log)";
        }
    }

    stop();
    return L"the server did not listen within 60 s (" + state + L"\\server.log)";
}

void ServerProcess::kill()
{
    if (process.hProcess == nullptr)
        return;

    ::TerminateProcess (process.hProcess, 9);
    ::WaitForSingleObject (process.hProcess, 10000);
    ::CloseHandle (process.hProcess);
    ::CloseHandle (process.hThread);
    process = {};
}

std::wstring ServerProcess::resume()
{
    kill();
    return waitUntilListening();
}

void ServerProcess::serveControlRequest()
{
    const auto request = state + L"\\control";

    if (state.empty() || ! fileExists (request))
        return;

    const auto what = readText (request);
    ::DeleteFileW (request.c_str());
    bool done = false;

    if (what.rfind ("kill", 0) == 0)
    {
        kill();
        done = true;
    }
    else if (what.rfind ("resume", 0) == 0)
        done = resume().empty();

    const auto answer = state + L"\\control.done";
    const auto written = answer + L".tmp";
    {
        std::ofstream out (std::filesystem::path (written), std::ios::binary);
        out << (done ? "0\n" : "1\n");
    }
    ::MoveFileExW (written.c_str(), answer.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void ServerProcess::stop()
{
    if (process.hProcess == nullptr)
        return;

    // the server's own stop event, as a Ctrl+C would
    const auto name = L"Local\\orlvane-vendor-server-stop-" + std::to_wstring (process.dwProcessId);

    if (const HANDLE event = ::OpenEventW (EVENT_MODIFY_STATE, FALSE, name.c_str()))
    {
        ::SetEvent (event);
        ::CloseHandle (event);
    }

    if (::WaitForSingleObject (process.hProcess, 10000) != WAIT_OBJECT_0)
        ::TerminateProcess (process.hProcess, 1);

    ::WaitForSingleObject (process.hProcess, 5000);
    ::CloseHandle (process.hProcess);
    ::CloseHandle (process.hThread);
    process = {};
}
} // namespace orlvane::testrunner
