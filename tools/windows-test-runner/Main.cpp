// windows-test-runner: runs the Windows test bundle on a Windows machine (or under Wine) as
// ctest runs the windows preset: the reference servers of its fixtures, the development CA
// trusted for the run, every test program with its environment and time-out; a JUnit report
// and a summary. Exit code 0 when every test passed, 1 when one failed, 2 when it could not
// start (an incomplete bundle, the drive in use, the CA not trusted).

#include "DevCaTrust.h"
#include "DriveMapping.h"
#include "Manifest.h"
#include "Processes.h"
#include "Report.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

using namespace orlvane::testrunner;

namespace
{
void say (const std::string& text)
{
    std::fputs (text.c_str(), stdout);
    std::fflush (stdout);
}

void say (const std::wstring& text) { say (narrow (text)); }

bool underWine()
{
    const auto ntdll = ::GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

std::wstring folderOfProgram()
{
    std::wstring path (MAX_PATH * 4, L'\0');
    path.resize (::GetModuleFileNameW (nullptr, path.data(), (DWORD) path.size()));
    return path.substr (0, path.find_last_of (L"\\/"));
}

std::string tailOf (const std::string& text, std::size_t lines)
{
    std::size_t at = text.size(), found = 0;

    while (at > 0 && found <= lines)
    {
        const auto lineBreak = text.rfind ('\n', at - 1);

        if (lineBreak == std::string::npos)
            return text;

        at = lineBreak;
        ++found;
    }

    return found > lines ? text.substr (at + 1) : text;
}

void writeFile (const std::wstring& path, const std::string& text)
{
    std::ofstream out (std::filesystem::path (path), std::ios::binary);
    out << text;
}

// cleaned up on Ctrl+C too: the CA and the drive are the user's until the run ends
DevCaTrust* activeTrust = nullptr;
DriveMapping* activeMapping = nullptr;

BOOL WINAPI onConsoleEvent (DWORD)
{
    if (activeTrust != nullptr)
        activeTrust->remove();

    if (activeMapping != nullptr)
        activeMapping->remove();

    ::ExitProcess (3);
}

int usage()
{
    say ("usage: windows-test-runner [--results FOLDER] [--only NAME,...]\n"
         "Runs every test of the bundle beside it; writes FOLDER\\junit.xml, summary.txt and a log per test\n"
         "(default: the bundle's results folder). Exit code 0: all passed, 1: a test failed, 2: not started.\n");
    return 2;
}
} // namespace

int wmain (int argc, wchar_t** argv)
{
    // a test program that crashes ends at once, with its failure in the report, instead of waiting
    // on the error reporting dialog until its time-out (the test programs inherit the mode)
    ::SetErrorMode (SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);

    const auto root = folderOfProgram();
    auto results = root + L"\\results";
    std::set<std::wstring> only;

    for (int i = 1; i < argc; ++i)
    {
        const std::wstring a = argv[i];

        if (a == L"--results" && i + 1 < argc)
            results = argv[++i];
        else if (a == L"--only" && i + 1 < argc)
        {
            std::wstring names = argv[++i];

            for (std::size_t begin = 0; begin <= names.size();)
            {
                const auto comma = std::min (names.find (L',', begin), names.size());
                only.insert (names.substr (begin, comma - begin));
                begin = comma + 1;
            }
        }
        else
            return usage();
    }

    Manifest manifest;

    if (const auto error = readManifest (root + L"\\tests.txt", manifest); ! error.empty())
    {
        say (L"windows-test-runner: " + error + L"\n");
        return 2;
    }

    // an incomplete bundle is refused before anything is changed on the machine
    const auto tree = root + L"\\tree";
    std::vector<std::wstring> missing;

    for (const auto& file : manifest.files)
        if (! fileExists (tree + L"\\" + file))
            missing.push_back (file);

    if (! missing.empty())
    {
        say ("windows-test-runner: the bundle is incomplete, " + std::to_string (missing.size()) + " of its files are missing:\n");

        for (std::size_t i = 0; i < missing.size() && i < 20; ++i)
            say (L"  " + missing[i] + L"\n");

        return 2;
    }

    DriveMapping drive;

    if (const auto error = drive.map (manifest.drive, tree); ! error.empty())
    {
        say (L"windows-test-runner: " + error + L"\n");
        return 2;
    }

    activeMapping = &drive;
    ::SetConsoleCtrlHandler (onConsoleEvent, TRUE);
    const bool wine = underWine();
    say (L"windows-test-runner: " + std::to_wstring (manifest.tests.size()) + L" tests, the bundle's files on " + manifest.drive + (wine ? L" (under Wine)\n" : L"\n"));

    DevCaTrust trust;
    activeTrust = &trust;

    if (const auto error = trust.trust (manifest.settings[L"ca-der"], manifest.settings[L"server-pem"]); ! error.empty())
    {
        say (L"windows-test-runner: the development CA is not trusted: " + error + L"\n");
        return 2;
    }

    makeFolders (results);
    const auto begin = std::chrono::steady_clock::now();
    std::map<std::wstring, std::unique_ptr<ServerProcess>> servers;
    std::map<std::wstring, std::wstring> serverErrors;
    std::set<std::wstring> needed;

    for (const auto& test : manifest.tests)
        if (only.empty() || only.count (test.name) > 0)
            needed.insert (test.fixtures.begin(), test.fixtures.end());

    for (const auto& fixture : manifest.servers)
    {
        if (needed.count (fixture.name) == 0)
            continue;

        auto server = std::make_unique<ServerProcess>();
        // from the drive's root, where the installer list's paths (from the root, no drive) lead
        const auto error = server->start (manifest.settings[L"server-program"], fixture.arguments, fixture.state, manifest.drive + L"\\");

        if (error.empty())
            say (L"  server " + fixture.name + L" on port " + widen (readText (fixture.state + L"\\port")));
        else
        {
            say (L"  server " + fixture.name + L" did not start: " + error + L"\n");
            serverErrors[fixture.name] = error;
        }

        servers[fixture.name] = std::move (server);
    }

    std::vector<TestOutcome> outcomes;
    int number = 0;

    for (const auto& test : manifest.tests)
    {
        if (! only.empty() && only.count (test.name) == 0)
            continue;

        TestOutcome outcome;
        outcome.name = narrow (test.name);
        say ("[" + std::to_string (++number) + "] " + outcome.name + " ... ");

        for (const auto& fixture : test.fixtures)
            if (serverErrors.count (fixture) > 0)
            {
                outcome.notRun = true;
                outcome.failure = "its server " + narrow (fixture) + " did not start";
            }

        if (! outcome.notRun)
        {
            const auto log = results + L"\\" + test.name + L".log";
            const auto xml = results + L"\\" + test.name + L".xml";
            auto environment = test.environment;

            if (! test.exitCodeOnly)
            {
                ::DeleteFileW (xml.c_str());
                environment.push_back (L"GTEST_OUTPUT=xml:" + xml);
            }

            makeFolders (test.workingFolder);
            // the fault tests end their server and start it again through the runner
            environment.push_back (L"ORLVANE_SERVER_CONTROL=runner");
            const auto serveRequests = [&servers]
            {
                for (auto& [name, server] : servers)
                    server->serveControlRequest();
            };
            const auto result = runProgram (test.program, test.arguments, test.workingFolder, environment, log, test.timeoutSeconds, serveRequests);
            outcome.seconds = result.seconds;
            outcome.outputTail = tailOf (readText (log), 40);

            if (! result.started)
                outcome.failure = narrow (result.error);
            else if (result.timedOut)
                outcome.failure = "out of time after " + std::to_string (test.timeoutSeconds) + " s";
            else if (test.exitCodeOnly && result.exitCode != (DWORD) test.expectedExitCode)
                outcome.failure = "exit code " + std::to_string (result.exitCode) + ", expected " + std::to_string (test.expectedExitCode);
            else if (! test.exitCodeOnly && result.exitCode != 0)
                outcome.failure = "exit code " + std::to_string (result.exitCode);
            else
                outcome.passed = true;

            if (! test.exitCodeOnly)
                outcome.skipped = skippedCasesOf (readText (xml));
        }

        char seconds[32];
        std::snprintf (seconds, sizeof (seconds), "%.1f s", outcome.seconds);
        say ((outcome.passed ? "passed " : outcome.notRun ? "not run "
                                                          : "FAILED ")
             + std::string (seconds)
             + (outcome.skipped.empty() ? "" : ", " + std::to_string (outcome.skipped.size()) + " cases skipped") + "\n");

        if (! outcome.passed && ! outcome.notRun)
            say (outcome.outputTail + "\n");

        outcomes.push_back (std::move (outcome));
    }

    for (auto& [name, server] : servers)
        server->stop();

    trust.remove();
    activeTrust = nullptr;
    const auto total = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    const auto summary = summaryText (outcomes, wine, total);
    writeFile (results + L"\\junit.xml", junitXml (outcomes, "orlvane-windows-tests"));
    writeFile (results + L"\\summary.txt", summary);
    say (summary);
    say (L"JUnit report: " + results + L"\\junit.xml\n");

    ::SetConsoleCtrlHandler (onConsoleEvent, FALSE);
    activeMapping = nullptr;
    drive.remove();

    for (const auto& o : outcomes)
        if (! o.passed)
            return 1;

    return 0;
}
