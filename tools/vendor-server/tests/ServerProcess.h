#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orlvane::vendor::test
{
using Json = nlohmann::ordered_json;

/** A fresh folder under the system's temporary folder, removed with everything in it. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    const std::string& path() const { return folder; }

private:
    std::string folder;
};

/** One answer as the tests look at it. */
struct Answer
{
    int status = 0; // 0: no answer at all
    std::string body;
    Json json; // discarded when the body is not JSON
    httplib::Headers headers;

    std::string error() const;
    std::string header (const std::string& name) const;
};

/** The real vendor-server program, run as a child process on a free loopback port. */
class ServerProcess
{
public:
    ServerProcess() = default;
    ~ServerProcess();

    /** Starts the server on the data folder and waits until it listens. */
    bool start (const std::string& dataFolder, const std::vector<std::string>& arguments = { "--demo", "--test-mode" });

    /** Stops it with SIGTERM; the exit status (-1 when it did not end normally). */
    int stop();

    bool running() const { return pid >= 0; }
    int port() const { return listeningPort; }
    std::string origin() const { return "https://localhost:" + std::to_string (listeningPort); }
    std::string output() const;

    /** An HTTPS client that checks the server's certificate against the development CA. */
    std::unique_ptr<httplib::SSLClient> client (const std::string& host = "localhost") const;

    /** Requests with a token carry the machine claim ("X-Dorva-Machine") of the sign-in through
        this object that granted the token, as the program's requests do, unless the headers give
        one of their own (an empty one claims nothing).
    */
    Answer get (const std::string& path, const std::string& token = {}, const httplib::Headers& headers = {}) const;
    Answer post (const std::string& path, const std::string& body, const std::string& token = {}, const httplib::Headers& headers = {}) const;
    Answer post (const std::string& path, const Json& body, const std::string& token = {}, const httplib::Headers& headers = {}) const;
    /** A POST to 127.0.0.1 from another loopback address (127.0.0.2 and so on), as another client would. */
    Answer postFrom (const std::string& sourceAddress, const std::string& path, const Json& body) const;
    Answer send (const std::string& method, const std::string& path, const std::string& body, const std::string& token = {}, const httplib::Headers& headers = {}) const;

    /** Runs the program to its end with these arguments: the exit status and what it printed
        (-1 when it had not ended after a minute and was killed).
    */
    static int runToEnd (const std::vector<std::string>& arguments, std::string& output);

private:
    httplib::Headers headersFor (httplib::Headers headers, const std::string& token) const;
    Answer remembered (const std::string& path, const std::string& body, Answer answer) const;

    pid_t pid = -1;
    void* handle = nullptr; // the process's handle on Windows
    int listeningPort = 0;
    std::string logPath;
    /** Why start() failed, when the log cannot say (the server ended before writing anything). */
    std::string startFailure;
    mutable std::mutex machinesLock;
    mutable std::map<std::string, std::string> machines; // of the tokens granted, by token
};

/** The development CA's certificate (PEM) the test clients trust. */
std::string caCertificatePath();

/** The outbox lines of the data folder, oldest first. */
std::vector<Json> outbox (const std::string& dataFolder);

/** The code of the newest outbox message to that address, or empty. */
std::string latestCode (const std::string& dataFolder, const std::string& email);

/** A machine identifier as the program makes them: 64 lower-case hexadecimal digits. */
std::string machineId (char digit);

std::string sha256Hex (const std::string& bytes);
} // namespace orlvane::vendor::test
