#include "ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

    pid_t spawn (const std::vector<std::string>& arguments, const std::string& logPath)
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
    std::string pattern = (std::filesystem::temp_directory_path() / "vendor-server-test-XXXXXX").string();

    if (::mkdtemp (pattern.data()) != nullptr)
        folder = pattern;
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
        if (strcasecmp (key.c_str(), name.c_str()) == 0)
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
    std::remove (readyFile.c_str());

    std::vector<std::string> all { "--data", dataFolder, "--port", "0", "--ready-file", readyFile, "--quiet" };
    all.insert (all.end(), arguments.begin(), arguments.end());
    pid = spawn (all, logPath);

    if (pid < 0)
        return false;

    // generous: the sanitizer build hashes and signs the demo files slowly
    for (int i = 0; i < 600; ++i)
    {
        const auto text = readFile (readyFile);

        if (! text.empty() && text.back() == '\n')
        {
            listeningPort = std::atoi (text.c_str());
            return listeningPort > 0;
        }

        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return false;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return false;
}

int ServerProcess::stop()
{
    if (pid < 0)
        return -1;

    ::kill (pid, SIGTERM);
    int status = 0;
    ::waitpid (pid, &status, 0);
    pid = -1;
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

std::string ServerProcess::output() const
{
    return readFile (logPath);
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
    c->set_socket_options ([sourceAddress] (int sock)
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
    const pid_t child = spawn (arguments, log);
    int status = 0;

    // a server that starts when it should have refused to would otherwise hold the test forever
    for (int i = 0; i < 1200 && ::waitpid (child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    if (::waitpid (child, &status, WNOHANG) == 0)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
        output = readFile (log) + "\n(still running after 60 s: killed)";
        return -1;
    }

    output = readFile (log);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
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
