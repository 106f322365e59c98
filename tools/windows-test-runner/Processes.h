#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace orlvane::testrunner
{
/** How a test program ended. */
struct ProcessResult
{
    bool started = false, timedOut = false;
    DWORD exitCode = 0;
    double seconds = 0;
    std::wstring error;
};

/** Runs the program to its end with its output in the log file, in a job of its own that is
    ended whole when the time is up. The environment is the runner's with the variables given
    (NAME=VALUE) put over it. */
ProcessResult runProgram (const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& workingFolder, const std::vector<std::wstring>& environment, const std::wstring& logPath, int timeoutSeconds, const std::function<void()>& everyFewMilliseconds);

/** A reference server in the background: a fresh state folder, its port written to
    STATE\port once it listens, its output in STATE\server.log. */
class ServerProcess
{
public:
    ~ServerProcess();

    /** Starts it and waits until it listens; an empty error text on success. */
    std::wstring start (const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& state, const std::wstring& workingFolder);

    /** Asks it to stop (its stop event) and waits; ends it when it does not. */
    void stop();

    /** Ends it at once, as a crash would. */
    void kill();

    /** Starts it again as it was started, on the same port and with the data it left; an empty
        error text on success. */
    std::wstring resume();

    /** A test's request (the file STATE\control: "kill" or "resume"), done and answered in
        STATE\control.done with 0 or 1: the fault tests end the server and start it again. */
    void serveControlRequest();

private:
    std::wstring waitUntilListening();

    PROCESS_INFORMATION process {};
    std::wstring program, state, workingFolder, port;
    std::vector<std::wstring> arguments;
};

std::wstring quoteArgument (const std::wstring& argument);
bool makeFolders (const std::wstring& path);
void removeFolder (const std::wstring& path);
bool fileExists (const std::wstring& path);
std::string readText (const std::wstring& path);
} // namespace orlvane::testrunner
