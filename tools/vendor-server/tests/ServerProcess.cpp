#include "ServerProcess.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#ifdef _WIN32
    #include <windows.h>
    #include <ws2tcpip.h>
#else
    #include <arpa/inet.h>
    #include <csignal>
    #include <netinet/in.h>
    #include <strings.h>
    #include <sys/wait.h>
    #include <unistd.h>
#endif

namespace orlvane::vendor::test
{
namespace
{
    std::string readFile (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

#ifdef _WIN32
    /** One argument as CommandLineToArgvW reads it back. */
    std::string quoted (const std::string& argument)
    {
        if (! argument.empty() && argument.find_first_of (" \t\"") == std::string::npos)
            return argument;

        std::string text = "\"";
        std::size_t backslashes = 0;

        for (const char c : argument)
        {
            if (c == '\\')
            {
                ++backslashes;
                continue;
            }

            text.append (c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            text += c;
        }

        text.append (backslashes * 2, '\\');
        return text + "\"";
    }

    /** Starts the server with its output in the log; its ID, and its handle in `handle`. */
    pid_t spawn (const std::vector<std::string>& arguments, const std::string& logPath, void*& handle)
    {
        std::string commandLine = quoted (VENDOR_SERVER_PROGRAM);

        for (const auto& a : arguments)
            commandLine += " " + quoted (a);

        SECURITY_ATTRIBUTES inherited { sizeof (SECURITY_ATTRIBUTES), nullptr, TRUE };
        const HANDLE log = ::CreateFileA (logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        const HANDLE input = ::CreateFileA ("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);

        STARTUPINFOA startup {};
        startup.cb = sizeof (startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = log;
        startup.hStdError = log;
        PROCESS_INFORMATION process {};
        const bool started = ::CreateProcessA (nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);

        for (const auto h : { log, input })
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle (h);

        if (! started)
            return -1;

        ::CloseHandle (process.hThread);
        handle = process.hProcess;
        return (pid_t) process.dwProcessId;
    }

    /** Waits up to the time for the process to end: its exit code, or nothing. */
    std::optional<int> waitFor (void* handle, int milliseconds)
    {
        DWORD code = 0;

        if (::WaitForSingleObject (handle, (DWORD) milliseconds) != WAIT_OBJECT_0 || ! ::GetExitCodeProcess (handle, &code))
            return std::nullopt;

        return (int) code;
    }

    /** Asks the server to end as a console's Ctrl+C would (see its main). */
    void askToStop (pid_t pid)
    {
        const auto name = "Local\\orlvane-vendor-server-stop-" + std::to_string ((unsigned long) pid);

        if (const HANDLE event = ::OpenEventA (EVENT_MODIFY_STATE, FALSE, name.c_str()))
        {
            ::SetEvent (event);
            ::CloseHandle (event);
        }
    }

    void forget (void*& handle)
    {
        if (handle != nullptr)
            ::CloseHandle (handle);

        handle = nullptr;
    }
#else
    pid_t spawn (const std::vector<std::string>& arguments, const std::string& logPath, void*&)
    {
        std::vector<std::string> all { VENDOR_SERVER_PROGRAM };
        all.insert (all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;

        for (auto& a : all)
            argv.push_back (a.data());

        argv.push_back (nullptr);

        const pid_t pid = ::fork();

        if (pid == 0)
        {
            const int fd = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

            if (fd >= 0)
            {
                ::dup2 (fd, 1);
                ::dup2 (fd, 2);
                ::close (fd);
            }

            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        return pid;
    }

    std::optional<int> exitCodeOf (pid_t pid, int options)
    {
        int status = 0;

        if (::waitpid (pid, &status, options) != pid)
            return std::nullopt;

        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
#endif

    /** The exit code once the process has ended, or nothing while it runs (after up to the
        time given). */
    std::optional<int> endOf (pid_t pid, void* handle, int milliseconds)
    {
#ifdef _WIN32
        (void) pid;
        return waitFor (handle, milliseconds);
#else
        (void) handle;

        if (milliseconds == 0)
            return exitCodeOf (pid, WNOHANG);

        for (int waited = 0; waited < milliseconds; waited += 10)
        {
            if (auto code = exitCodeOf (pid, WNOHANG))
                return code;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return exitCodeOf (pid, WNOHANG);
#endif
    }

    /** Asks the process to end and waits for it: its exit code (-1 when it was killed). */
    int stopProcess (pid_t pid, void*& handle, bool kill)
    {
#ifdef _WIN32
        if (! kill)
            askToStop (pid);

        auto code = kill ? std::nullopt : waitFor (handle, 60000);

        if (! code)
        {
            ::TerminateProcess (handle, 1);
            ::WaitForSingleObject (handle, INFINITE);
        }

        forget (handle);
        return code ? *code : -1;
#else
        (void) handle;
        ::kill (pid, kill ? SIGKILL : SIGTERM);
        const auto code = exitCodeOf (pid, 0);
        return kill ? -1 : code.value_or (-1);
#endif
    }

    Answer answerOf (const httplib::Result& result)
    {
        Answer answer;

        if (! result)
            return answer;

        answer.status = result->status;
        answer.body = result->body;
        answer.headers = result->headers;
        answer.json = Json::parse (answer.body, nullptr, false);
        return answer;
    }
} // namespace

TemporaryFolder::TemporaryFolder()
{
#ifdef _WIN32
    std::random_device random;

    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt)
    {
        const auto path = std::filesystem::temp_directory_path() / ("vendor-server-test-" + std::to_string (random()));
        std::error_code error;

        if (std::filesystem::create_directory (path, error))
            folder = path.string();
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "vendor-server-test-XXXXXX").string();

    if (::mkdtemp (pattern.data()) != nullptr)
        folder = pattern;
#endif
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;

    if (! folder.empty())
        std::filesystem::remove_all (folder, ignored);
}

std::string Answer::error() const
{
    return json.is_object() && json.contains ("error") && json["error"].is_string() ? json["error"].get<std::string>() : std::string();
}

std::string Answer::header (const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (name.size() == key.size() && std::equal (key.begin(), key.end(), name.begin(), [] (char a, char b)
                                                     { return std::tolower ((unsigned char) a) == std::tolower ((unsigned char) b); }))
            return value;

    return {};
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start (const std::string& dataFolder, const std::vector<std::string>& arguments)
{
    const auto readyFile = dataFolder + ".port";
    logPath = dataFolder + ".log";
    startFailure.clear();
    std::remove (readyFile.c_str());

    std::vector<std::string> all { "--data", dataFolder, "--port", "0", "--ready-file", readyFile, "--quiet" };
    all.insert (all.end(), arguments.begin(), arguments.end());
    pid = spawn (all, logPath, handle);

    if (pid < 0)
    {
        startFailure = "\n(the server could not be started)";
        return false;
    }

    // generous: the sanitizer build hashes and signs the demo files slowly
    for (int i = 0; i < 600; ++i)
    {
        const auto text = readFile (readyFile);

        if (! text.empty() && text.back() == '\n')
        {
            listeningPort = std::atoi (text.c_str());

            if (listeningPort <= 0)
                startFailure = "\n(the server wrote the port \"" + text + "\")";

            return listeningPort > 0;
        }

        if (const auto code = endOf (pid, handle, 0))
        {
            startFailure = "\n(the server ended with exit code " + std::to_string (*code) + " before it listened)";
#ifdef _WIN32
            forget (handle);
#endif
            pid = -1;
            return false;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    startFailure = "\n(the server did not listen within 30 s)";
    return false;
}

int ServerProcess::stop()
{
    if (pid < 0)
        return -1;

    const auto code = stopProcess (pid, handle, false);
    pid = -1;
    return code;
}

std::string ServerProcess::output() const
{
    return readFile (logPath) + startFailure;
}

std::unique_ptr<httplib::SSLClient> ServerProcess::client (const std::string& host) const
{
    auto c = std::make_unique<httplib::SSLClient> (host, listeningPort);
    c->set_ca_cert_path (ORLVANE_DEV_CA_PEM);
    c->enable_server_certificate_verification (true);
    c->set_connection_timeout (10);
    c->set_read_timeout (60);
    return c;
}

httplib::Headers ServerProcess::headersFor (httplib::Headers headers, const std::string& token) const
{
    if (token.empty())
        return headers;

    headers.emplace ("Authorization", "Bearer " + token);
    const std::lock_guard<std::mutex> guard (machinesLock);

    if (const auto m = machines.find (token); m != machines.end() && headers.count ("X-Dorva-Machine") == 0)
        headers.emplace ("X-Dorva-Machine", m->second);

    return headers;
}

Answer ServerProcess::remembered (const std::string& path, const std::string& body, Answer answer) const
{
    const auto slash = path.find_last_of ('/');

    if (answer.status == 200 && path.compare (slash + 1, std::string::npos, "sign-in") == 0 && answer.json.is_object())
    {
        const auto request = Json::parse (body, nullptr, false);
        const std::lock_guard<std::mutex> guard (machinesLock);

        if (request.is_object())
            machines[answer.json.value ("session", "")] = request.value ("machine", "");
    }

    return answer;
}

Answer ServerProcess::get (const std::string& path, const std::string& token, const httplib::Headers& headers) const
{
    return answerOf (client()->Get (path, headersFor (headers, token)));
}

Answer ServerProcess::post (const std::string& path, const std::string& body, const std::string& token, const httplib::Headers& headers) const
{
    return remembered (path, body, answerOf (client()->Post (path, headersFor (headers, token), body, "application/json")));
}

Answer ServerProcess::post (const std::string& path, const Json& body, const std::string& token, const httplib::Headers& headers) const
{
    return post (path, body.dump(), token, headers);
}

Answer ServerProcess::postFrom (const std::string& sourceAddress, const std::string& path, const Json& body) const
{
    auto c = client ("127.0.0.1");
    c->set_socket_options ([sourceAddress] (socket_t sock)
                           {
                               sockaddr_in source {};
                               source.sin_family = AF_INET;
                               ::inet_pton (AF_INET, sourceAddress.c_str(), &source.sin_addr);
                               (void) ::bind (sock, (const sockaddr*) &source, sizeof (source)); });
    return remembered (path, body.dump(), answerOf (c->Post (path, body.dump(), "application/json")));
}

Answer ServerProcess::send (const std::string& method, const std::string& path, const std::string& body, const std::string& token, const httplib::Headers& extraHeaders) const
{
    auto c = client();
    const auto headers = headersFor (extraHeaders, token);

    if (method == "GET")
        return answerOf (c->Get (path, headers));

    if (method == "POST")
        return answerOf (c->Post (path, headers, body, "application/json"));

    if (method == "PUT")
        return answerOf (c->Put (path, headers, body, "application/json"));

    if (method == "DELETE")
        return answerOf (c->Delete (path, headers, body, "application/json"));

    return answerOf (c->Patch (path, headers, body, "application/json"));
}

int ServerProcess::runToEnd (const std::vector<std::string>& arguments, std::string& output)
{
    TemporaryFolder folder;
    const auto log = folder.path() + "/output";
    void* handle = nullptr;
    const pid_t child = spawn (arguments, log, handle);

    if (child < 0)
        return -1;

    // a server that starts when it should have refused to would otherwise hold the test forever
    const auto code = endOf (child, handle, 60000);

    if (! code)
    {
        stopProcess (child, handle, true);
        output = readFile (log) + "\n(still running after 60 s: killed)";
        return -1;
    }

#ifdef _WIN32
    forget (handle);
#endif
    output = readFile (log);
    return *code;
}

std::string caCertificatePath()
{
    return ORLVANE_DEV_CA_PEM;
}

std::vector<Json> outbox (const std::string& dataFolder)
{
    std::vector<Json> lines;
    std::istringstream in (readFile (dataFolder + "/outbox.log"));

    for (std::string line; std::getline (in, line);)
        lines.push_back (Json::parse (line, nullptr, false));

    return lines;
}

std::string latestCode (const std::string& dataFolder, const std::string& email)
{
    std::string code;

    for (const auto& line : outbox (dataFolder))
        if (line.is_object() && line.value ("to", "") == email)
            code = line.value ("code", "");

    return code;
}

std::string machineId (char digit)
{
    return std::string (64, digit);
}

std::string sha256Hex (const std::string& bytes)
{
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest (bytes.data(), bytes.size(), hash, &size, EVP_sha256(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string text;

    for (unsigned int i = 0; i < size; ++i)
    {
        text += digits[hash[i] >> 4];
        text += digits[hash[i] & 15];
    }

    return text;
}
} // namespace orlvane::vendor::test
