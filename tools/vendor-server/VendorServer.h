#pragma once

#include "AccountStore.h"
#include "Catalogue.h"
#include "FileLinks.h"
#include "Mailer.h"
#include "TestAnswers.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib
{
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace orlvane::vendor
{
struct ServerOptions
{
    std::string dataFolder;
    std::vector<std::string> listenAddresses; // empty: 127.0.0.1, and ::1 when the system has it
    int port = 8443; // 0: any free port
    std::string origin; // empty: https://localhost:<port>
    std::string certificateFile, privateKeyFile;
    std::string readyFile; // the port is written here once the server listens
    std::string tokenPrefix = "oam_";
    bool testMode = false;
    std::string installersFile; // the windows build's installers.json, served instead of placeholders
    bool testProducts = false; // with installersFile: its test products too
    std::int64_t downloadLifetime = 15 * 60; // seconds a signed file address stays valid
    MailSettings mail;
    StoreLimits limits;
};

/** The vendor's HTTPS server: the program's JSON API under /api/dorva/v1, the installer files,
    the product pictures and a few web pages, all from one data folder.
*/
class VendorServer
{
public:
    explicit VendorServer (ServerOptions options);
    ~VendorServer();

    /** Empty when the options may be served with, else why not: the test mode answers whatever
        a request asks for, so it listens on loopback addresses only.
    */
    static std::string checkOptions (const ServerOptions& options);

    /** 127.0.0.0/8, ::1 or "localhost". */
    static bool isLoopbackAddress (const std::string& address);

    /** Loads the data folder (with the sample installers, copied into it first, when given)
        and binds the listening sockets. Returns an error text.
    */
    std::string start();

    /** Serves until stop() is called (from any thread or a signal-watching thread). */
    void run();
    void stop();

    int port() const { return boundPort; }
    const std::string& origin() const { return options.origin; }

private:
    struct Override
    {
        std::string answer;
        int times = 1; // 0: until cleared
        Json parameters;
    };

    void addRoutes (httplib::Server& server);
    void handleApi (const httplib::Request& request, httplib::Response& response, const std::string& endpoint);
    void handleTest (const httplib::Request& request, httplib::Response& response, const std::string& name);

    // the routes that set the test state
    void clearOverrides (const httplib::Request&, httplib::Response&, const Json& parameters);
    void setOverride (const httplib::Request&, httplib::Response&, const Json& parameters);
    void setOffer (const httplib::Request&, httplib::Response&, const Json& parameters);
    void expireCodes (const httplib::Request&, httplib::Response&, const Json& parameters);
    void revokeSessions (const httplib::Request&, httplib::Response&, const Json& parameters);
    void resetLimits (const httplib::Request&, httplib::Response&, const Json& parameters);
    void describeState (const httplib::Request&, httplib::Response&, const Json& parameters);

    void requestCode (const httplib::Request&, httplib::Response&);
    void signIn (const httplib::Request&, httplib::Response&);
    void catalog (const httplib::Request&, httplib::Response&);
    void account (const httplib::Request&, httplib::Response&);
    void signOut (const httplib::Request&, httplib::Response&);
    void download (const httplib::Request&, httplib::Response&);

    /** Answers with a file's bytes; with a piece delay, 32 KiB at a time with that pause before each. */
    void servePictureCut (const httplib::Request&, httplib::Response&, const std::string& path, const std::string& contentType);
    void serveFile (const httplib::Request&, httplib::Response&, const std::string& path, const std::string& contentType, bool attachment, int pieceDelayMs = 0);
    void serveInstaller (const httplib::Request&, httplib::Response&);

    /** The signed-in account of the request, or false with the error already answered. */
    bool authenticate (const httplib::Request& request, httplib::Response& response, const Json* body, AccountStore::SessionCheck& session);

    /** The test answer set for an endpoint (or "pictures/NAME", "files/NAME"), counted down; false when none. */
    bool takeOverride (const std::string& endpoint, Override& active);

    /** What the test answers use of this server. */
    TestAnswerContext testAnswerContext();

    /** Waits up to ms milliseconds, less when the server stops. */
    void pause (int milliseconds);
    bool isStopping();

    /** A copy of the test mode's offered versions. */
    OfferedVersions currentOffers();

    ServerOptions options;
    Catalogue catalogue;
    AccountStore store;
    std::unique_ptr<Mailer> mailer;
    std::unique_ptr<FileLinks> fileLinks; // made once the origin is known
    std::vector<std::unique_ptr<httplib::Server>> servers;
    std::vector<std::thread> listeners;
    int boundPort = 0;

    std::mutex stateLock; // guards overrides and stopping
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Override> overrides; // by endpoint
    OfferedVersions offers; // releases a test asked to be offered instead of the newest
    std::map<std::string, int> pictureRequests; // test mode: requests per picture name
    std::atomic<std::uint64_t> streamedBytes { 0 }; // of the test mode's last large answer
};
} // namespace orlvane::vendor
