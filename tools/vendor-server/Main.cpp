// vendor-server: the reference vendor server that Orlvane Audio Manager talks to.

#include "Console.h"
#include "DemoData.h"
#include "FileUtilities.h"
#include "Validators.h"
#include "VendorServer.h"

#include "BuildConfig.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#ifdef _WIN32
    #include <windows.h>
#else
    #include <pthread.h>
#endif

#ifndef ORLVANE_DEFAULT_RELEASE_KEY
    #define ORLVANE_DEFAULT_RELEASE_KEY "release-1.pem"
#endif
#ifndef ORLVANE_DEV_CERT_DIR
    #define ORLVANE_DEV_CERT_DIR "."
#endif

using namespace orlvane::vendor;

namespace
{
#ifdef _WIN32
// Windows has no signals to wait for. Ctrl+C, Ctrl+Break and the console's closing reach a
// handler; a program without a console to share (a test, the Windows test runner) sets the
// event "Local\orlvane-vendor-server-stop-PID" instead. Either ends the process cleanly.
HANDLE stopEvent = nullptr;
DWORD consoleEvent = (DWORD) -1;

BOOL WINAPI onConsoleEvent (DWORD event)
{
    consoleEvent = event;
    ::SetEvent (stopEvent);
    // the process must live on until main has stopped the server
    if (event == CTRL_CLOSE_EVENT)
        ::Sleep (5000);
    return TRUE;
}

void prepareStopSignals()
{
    const auto name = "Local\\orlvane-vendor-server-stop-" + std::to_string (::GetCurrentProcessId());
    stopEvent = ::CreateEventA (nullptr, TRUE, FALSE, name.c_str());
    ::SetConsoleCtrlHandler (onConsoleEvent, TRUE);
}

std::string waitForStopSignal()
{
    ::WaitForSingleObject (stopEvent, INFINITE);
    return consoleEvent == (DWORD) -1 ? std::string ("stop event") : "console event " + std::to_string (consoleEvent);
}
#else
sigset_t stopSignals;

// signals are taken by one thread with sigwait; every other thread inherits the blocked mask
void prepareStopSignals()
{
    std::signal (SIGPIPE, SIG_IGN);
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    sigaddset (&stopSignals, SIGHUP);
    pthread_sigmask (SIG_BLOCK, &stopSignals, nullptr);
}

std::string waitForStopSignal()
{
    int received = 0;
    sigwait (&stopSignals, &received);
    return "signal " + std::to_string (received);
}
#endif

const char* usageText =
    "usage: vendor-server --data FOLDER [options]\n"
    "\n"
    "  --data FOLDER          the server's state: catalog.json, accounts.json, files/, pictures/,\n"
    "                         keys/, outbox.log, state.json\n"
    "  --demo                 fill FOLDER with the demo catalogue first when it has no catalog.json\n"
    "  --release-key FILE     with --demo: the private key that signs its releases\n"
    "                         (default " ORLVANE_DEFAULT_RELEASE_KEY ")\n"
    "  --installers FILE      serve the windows build's sample installers, listed in FILE\n"
    "                         (build/windows/tools/sample-installer/installers.json): each is copied\n"
    "                         into FOLDER/files and the newest ordinary version of a product becomes\n"
    "                         its release (the program's own: \"dorva\"); the others are served\n"
    "                         once a test offers them (test/offer)\n"
    "  --test-products        with --installers: also offer the products that only tests use\n"
    "  --port N               port to listen on (default 8443; 0 picks a free one)\n"
    "  --listen ADDRESS       address to listen on, may be repeated (default 127.0.0.1 and ::1)\n"
    "  --origin URL           the https origin clients use (default https://localhost:PORT)\n"
    "  --cert FILE --key FILE server certificate chain and key in PEM\n"
    "                         (default " ORLVANE_DEV_CERT_DIR "/server.pem and server.key)\n"
    "  --ready-file FILE      write the port here once the server listens\n"
    "  --quiet                do not log every request\n"
    "  --smtp URL             also send the codes through this relay (smtp://host:port, smtps://...)\n"
    "  --smtp-from ADDRESS    sender of the code e-mails\n"
    "  --smtp-user NAME       relay account; its password is read from --smtp-password-file\n"
    "  --smtp-password-file FILE\n"
    "  --download-lifetime S  seconds that the signed file address of a download answer stays\n"
    "                         valid (default 900); files/ serves nothing without such an address\n"
    "  --code-limit N         code requests allowed per address in 15 minutes (default 5)\n"
    "  --failure-limit N      wrong sign-in codes allowed per address in 15 minutes (default 10)\n"
    "  --client-failure-limit N\n"
    "                         wrong codes allowed per client IP address (IPv6: per /64) in 15\n"
    "                         minutes (default 30)\n"
    "  --global-failure-limit N\n"
    "                         wrong codes allowed from all clients together in 15 minutes (default 300)\n"
    "  --limit-entries N      addresses and clients each limit table remembers, and pending codes\n"
    "                         (default 10000; when full, the expired and then the oldest go)\n"
    "  --test-mode            enable /api/dorva/v1/test/... for automated tests; never for customers\n"
    "                         (refused unless every --listen address is a loopback one)\n"
    "\n"
    "Test mode, under /api/dorva/v1/test/ (any method; parameters in the query or a JSON body):\n"
    "  empty-204, redirect-302?location=L (JSON body; L a path here or an address, default the\n"
    "  home page), error-500 (message, no error word), array (200 with a JSON array), html-502,\n"
    "  slow?ms=N, drop (closes the connection unanswered), echo (method, path, query, headers and\n"
    "  body as JSON), status?status=N&error=W&message=M&reason=R (or a \"body\"), nested?depth=N (a\n"
    "  catalogue nested N arrays deep), large?bytes=N (a JSON object of N bytes; &chunked=1: without\n"
    "  a length; &stall_after=B&ms=M: stops for M ms after B bytes), repeated?products=N (the\n"
    "  catalogue, its products repeated under new codes to N of them): answers of those kinds.\n"
    "  Bodies for downloads: cut?length=L&bytes=B&ms=N (announces L bytes, default 1 MiB,\n"
    "  sends B of them, default all, waits N ms and closes the connection), oversize?bytes=B&ms=N\n"
    "  (no length: 64 KiB every N ms, default 10, until B bytes, default 1 GiB, are sent or the\n"
    "  client goes away).\n"
    "  override {\"endpoint\": \"catalog\", \"answer\": one of the above, \"times\": N (0: until\n"
    "  cleared), ...parameters}: the next requests of a real endpoint get that answer (slow delays\n"
    "  the real one); DELETE override or clear-overrides ends them. The endpoint\n"
    "  \"pictures/NAME\" is the picture NAME, which also takes the answer half (the picture's own\n"
    "  first half under its whole length, then the connection closed), \"files/NAME\" the file\n"
    "  NAME, which also takes the answer trickle?ms=N (the file in pieces of 32 KiB, N ms before\n"
    "  each, default 100).\n"
    "  offer {\"product\", \"version\"}: the catalogue and downloads offer that release of the\n"
    "  product (one of its other releases) instead of the newest; without \"version\" the newest\n"
    "  again; DELETE offer for every product.\n"
    "  expire-codes, revoke {\"email\"} (all sessions when none), reset-limits, state (accounts,\n"
    "  installed versions, sessions, pending codes, sizes of the limit tables, overrides, offers,\n"
    "  and the requests per picture name).\n";

int usage (const std::string& problem)
{
    std::fprintf (stderr, "vendor-server: %s\n\n%s", problem.c_str(), usageText);
    return 2;
}

bool parsePort (const std::string& text, int& port)
{
    if (! isDigits (text, 5))
        return false;

    port = std::atoi (text.c_str());
    return port <= 65535;
}

/** Everything the command line sets: the server's options and what is done before it starts. */
struct CommandLine
{
    ServerOptions options;
    bool demo = false;
    std::string releaseKey = ORLVANE_DEFAULT_RELEASE_KEY;
    std::string passwordFile;
    int limitEntries = 0;
};

/** Reads one option (and its value) at argv[i], moving i past it; an exit code when main ends here. */
std::optional<int> parseOption (int argc, char** argv, int& i, CommandLine& line)
{
    auto& options = line.options;
    const std::string a = argv[i];
    const auto value = [&] (std::string& target)
    {
        if (i + 1 >= argc)
            return false;

        target = argv[++i];
        return true;
    };

    const std::pair<const char*, bool*> flags[] = {
        { "--demo", &line.demo },
        { "--test-mode", &options.testMode },
        { "--test-products", &options.testProducts },
    };
    const std::pair<const char*, std::string*> texts[] = {
        { "--release-key", &line.releaseKey },
        { "--installers", &options.installersFile },
        { "--data", &options.dataFolder },
        { "--origin", &options.origin },
        { "--cert", &options.certificateFile },
        { "--key", &options.privateKeyFile },
        { "--ready-file", &options.readyFile },
        { "--smtp", &options.mail.smtpUrl },
        { "--smtp-from", &options.mail.from },
        { "--smtp-user", &options.mail.smtpUser },
        { "--smtp-password-file", &line.passwordFile },
    };
    const std::pair<const char*, int*> limits[] = {
        { "--code-limit", &options.limits.codesPerWindow },
        { "--failure-limit", &options.limits.failuresPerWindow },
        { "--client-failure-limit", &options.limits.clientFailuresPerWindow },
        { "--global-failure-limit", &options.limits.globalFailuresPerWindow },
        { "--limit-entries", &line.limitEntries },
    };

    if (a == "--help" || a == "-h")
    {
        std::printf ("%s", usageText);
        return 0;
    }

    if (a == "--quiet")
    {
        setConsoleQuiet (true);
        return std::nullopt;
    }

    for (const auto& [name, flag] : flags)
    {
        if (a == name)
        {
            *flag = true;
            return std::nullopt;
        }
    }

    for (const auto& [name, target] : texts)
        if (a == name && value (*target))
            return std::nullopt;

    std::string text;

    if (a == "--listen" && value (text))
    {
        options.listenAddresses.push_back (text);
        return std::nullopt;
    }

    if (a == "--port" && value (text))
    {
        if (! parsePort (text, options.port))
            return usage ("--port must be a number from 0 to 65535");

        return std::nullopt;
    }

    if (a == "--download-lifetime" && value (text))
    {
        if (! isDigits (text, 7) || std::atoi (text.c_str()) < 1)
            return usage ("--download-lifetime must be a whole number of seconds from 1 to 9999999");

        options.downloadLifetime = std::atoi (text.c_str());
        return std::nullopt;
    }

    for (const auto& [name, limit] : limits)
    {
        if (a == name && value (text))
        {
            if (! isDigits (text, 6) || std::atoi (text.c_str()) < 1)
                return usage (a + " must be a whole number from 1 to 999999");

            *limit = std::atoi (text.c_str());
            return std::nullopt;
        }
    }

    return usage ("unknown argument, or an option without its value: " + a);
}

/** The options checked and put in their final form; an exit code when they cannot be served with. */
std::optional<int> finishOptions (CommandLine& line)
{
    auto& options = line.options;
    options.limits.maxEntries = (std::size_t) line.limitEntries;

    if (options.dataFolder.empty())
        return usage ("--data is required");

    if (const auto problem = VendorServer::checkOptions (options); ! problem.empty())
        return usage (problem);

    if (options.testProducts && options.installersFile.empty())
        return usage ("--test-products needs --installers");

    while (options.dataFolder.size() > 1 && options.dataFolder.back() == '/')
        options.dataFolder.pop_back();

    if (! options.origin.empty())
    {
        while (! options.origin.empty() && options.origin.back() == '/')
            options.origin.pop_back();

        if (options.origin.rfind ("https://", 0) != 0)
            return usage ("--origin must be an https:// address");
    }

    if (! line.passwordFile.empty())
    {
        const auto password = readWholeFile (line.passwordFile);

        if (! password)
            return usage ("cannot read " + line.passwordFile);

        options.mail.smtpPassword = password->substr (0, password->find_first_of ("\r\n"));
    }

    return std::nullopt;
}

std::optional<int> parseCommandLine (int argc, char** argv, CommandLine& line)
{
    line.options.tokenPrefix = dorva::buildconfig::sessionTokenPrefix;
    line.options.certificateFile = ORLVANE_DEV_CERT_DIR "/server.pem";
    line.options.privateKeyFile = ORLVANE_DEV_CERT_DIR "/server.key";
    line.limitEntries = (int) line.options.limits.maxEntries;

    for (int i = 1; i < argc; ++i)
        if (const auto exitCode = parseOption (argc, argv, i, line))
            return exitCode;

    return finishOptions (line);
}

/** The data folder made (--demo) or found; false when it is not there. */
bool prepareDataFolder (const CommandLine& line)
{
    const auto& folder = line.options.dataFolder;

    if (line.demo)
    {
        if (const auto error = makeDemoData (folder, line.releaseKey); ! error.empty())
        {
            std::fprintf (stderr, "vendor-server: %s\n", error.c_str());
            return false;
        }
    }
    else if (! isFolder (folder))
    {
        std::fprintf (stderr, "vendor-server: the data folder %s does not exist (use --demo to make one)\n", folder.c_str());
        return false;
    }

    return true;
}

/** Serves until a stop signal; the process's exit code. */
int serve (const ServerOptions& options)
{
    prepareStopSignals();

    VendorServer server (options);

    if (const auto error = server.start(); ! error.empty())
    {
        std::fprintf (stderr, "vendor-server: %s\n", error.c_str());
        return 1;
    }

    consoleLine ("Orlvane Audio vendor server at " + server.origin() + "/api/dorva/v1 (data in " + options.dataFolder + ")");
    consoleLine ("sign-in codes appear on this console and in " + options.dataFolder + "/outbox.log");

    if (options.testMode)
        consoleLine ("TEST MODE: " + server.origin() + "/api/dorva/v1/test/... answers whatever a test asks for");

    std::promise<void> served;
    auto finished = served.get_future();
    std::thread serving ([&server, &served]
                         {
                             server.run();
                             served.set_value(); });

    consoleLine ("stopping (" + waitForStopSignal() + ")");
    server.stop();

    // the accept loop ends at once, but a worker holds an idle keep-alive connection until its
    // client sends or the keep-alive time passes; every change is already on disk, so those
    // connections are simply dropped with the process
    if (finished.wait_for (std::chrono::seconds (2)) == std::future_status::timeout)
    {
        consoleLine ("stopped; idle connections dropped");
        std::fflush (nullptr);
        std::_Exit (0);
    }

    serving.join();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    CommandLine line;

    if (const auto exitCode = parseCommandLine (argc, argv, line))
        return *exitCode;

    if (! prepareDataFolder (line))
        return 1;

    return serve (line.options);
}
