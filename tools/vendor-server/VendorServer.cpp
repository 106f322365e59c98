#include "VendorServer.h"

#include "Console.h"
#include "FileUtilities.h"
#include "HttpAnswers.h"
#include "SampleInstallers.h"
#include "TestAnswers.h"
#include "Validators.h"

#include <httplib.h>
#include <openssl/ssl.h>

#ifdef _WIN32
    #include <winsock2.h>
    #include <ws2tcpip.h>
    #ifndef SHUT_RDWR
        #define SHUT_RDWR SD_BOTH
    #endif
#else
    #include <arpa/inet.h>
    #include <netinet/in.h>
    #include <netinet/tcp.h>
    #include <sys/socket.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

namespace orlvane::vendor
{
namespace
{
    const std::string apiBase = "/api/dorva/v1/";

    /** The body as a JSON object; an empty body counts as an empty object when allowed. */
    bool bodyObject (const httplib::Request& request, httplib::Response& response, Json& body, bool emptyIsObject)
    {
        if (request.body.empty() && emptyIsObject)
        {
            body = Json::object();
            return true;
        }

        body = parseJson (request.body);

        if (body.is_object())
            return true;

        answerError (response, 400, "invalid_request", "The request body must be a JSON object.");
        return false;
    }

    /** An optional text member of at most maxLength bytes; false (answered) when it is something else. */
    bool optionalText (const Json& body, const char* name, std::size_t maxLength, std::string& value, httplib::Response& response)
    {
        const auto* m = member (body, name);

        if (m == nullptr || m->is_null())
            return true;

        if (! m->is_string() || m->get<std::string>().size() > maxLength)
        {
            answerError (response, 400, "invalid_request", std::string ("The member \"") + name + "\" must be a text of at most " + std::to_string (maxLength) + " bytes.");
            return false;
        }

        value = m->get<std::string>();
        return true;
    }

    bool hasQueryValue (const httplib::Request& request, const std::string& name)
    {
        for (const auto& [key, v] : queryOf (request))
            if (key == name)
                return true;

        return false;
    }

    /** The client as the sign-in limits count it: its IP address, an IPv6 client by its /64
        network (which one subscriber usually has whole), an IPv4-mapped one as IPv4.
    */
    std::string clientOf (const httplib::Request& request)
    {
        const auto& address = request.remote_addr;
        in6_addr v6 {};

        if (address.find (':') == std::string::npos || ::inet_pton (AF_INET6, address.c_str(), &v6) != 1)
            return address;

        if (IN6_IS_ADDR_V4MAPPED (&v6))
        {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop (AF_INET, &v6.s6_addr[12], text, sizeof (text));
            return text;
        }

        std::fill (std::begin (v6.s6_addr) + 8, std::end (v6.s6_addr), (std::uint8_t) 0);
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_ntop (AF_INET6, &v6, text, sizeof (text));
        return std::string (text) + "/64";
    }

    Json accountJson (const Account& account)
    {
        return Json { { "email", account.email }, { "name", account.name } };
    }

    /** TLS 1.2 only with ECDHE key exchange (forward secrecy) and AEAD ciphers (no CBC, whose
        padding checks leak timing), and TLS 1.3; the server's order first; no TLS compression or
        renegotiation; sessions, and the tickets that resume them, last five minutes. OpenSSL's
        portable API only, so that a Windows build of the server sets the same. Empty, or why the
        context refused a setting.
    */
    std::string secureTls (SSL_CTX& context)
    {
        static const char* const tls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                                "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                                "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
        static const char* const tls13Suites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

        if (SSL_CTX_set_min_proto_version (&context, TLS1_2_VERSION) != 1)
            return "cannot require TLS 1.2";

        if (SSL_CTX_set_cipher_list (&context, tls12Ciphers) != 1 || SSL_CTX_set_ciphersuites (&context, tls13Suites) != 1)
            return "cannot set the TLS ciphers";

        if (SSL_CTX_set1_groups_list (&context, "X25519:P-256:P-384") != 1)
            return "cannot set the TLS key exchange groups";

        SSL_CTX_set_options (&context, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        SSL_CTX_set_timeout (&context, 300);
        return {};
    }

    bool isHtml (const httplib::Response& response)
    {
        return response.get_header_value ("Content-Type").rfind ("text/html", 0) == 0;
    }

    /** Headers for every answer; pages get a policy that allows their inline style and nothing
        else (no scripts, frames, forms or other origins).
    */
    void addSecurityHeaders (httplib::Response& response)
    {
        response.set_header ("Strict-Transport-Security", "max-age=31536000");
        response.set_header ("X-Content-Type-Options", "nosniff");

        if (! isHtml (response))
            return;

        response.set_header ("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        response.set_header ("X-Frame-Options", "DENY");
        response.set_header ("Referrer-Policy", "no-referrer");
        response.set_header ("Cross-Origin-Opener-Policy", "same-origin");
    }

    std::string contentTypeOf (const std::string& name)
    {
        const auto dot = name.find_last_of ('.');
        auto extension = dot == std::string::npos ? std::string() : name.substr (dot + 1);
        std::transform (extension.begin(), extension.end(), extension.begin(), [] (char c)
                        { return (char) std::tolower ((unsigned char) c); });

        if (extension == "png")
            return "image/png";

        if (extension == "jpg" || extension == "jpeg")
            return "image/jpeg";

        if (extension == "gif")
            return "image/gif";

        return "application/octet-stream";
    }
} // namespace

VendorServer::VendorServer (ServerOptions o)
    : options (std::move (o))
{
}

VendorServer::~VendorServer()
{
    stop();

    for (auto& s : servers)
        s->stop();

    for (auto& t : listeners)
        if (t.joinable())
            t.join();
}

bool VendorServer::isLoopbackAddress (const std::string& address)
{
    if (address == "localhost")
        return true;

    in_addr v4 {};

    if (::inet_pton (AF_INET, address.c_str(), &v4) == 1)
        return (ntohl (v4.s_addr) >> 24) == 127;

    in6_addr v6 {};
    return ::inet_pton (AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK (&v6);
}

std::string VendorServer::checkOptions (const ServerOptions& o)
{
    if (o.testMode)
        for (const auto& address : o.listenAddresses)
            if (! isLoopbackAddress (address))
                return "--test-mode listens on loopback addresses only (127.0.0.0/8, ::1, localhost), not on " + address;

    return {};
}

std::string VendorServer::start()
{
    if (auto error = checkOptions (options); ! error.empty())
        return error;

    if (options.installersFile.empty())
    {
        if (auto error = Catalogue::load (options.dataFolder, catalogue); ! error.empty())
            return error;
    }
    else
    {
        // every file is checked before any is copied, and nothing is served unless all of them load
        SampleInstallers installers;

        if (auto error = SampleInstallers::read (options.installersFile, installers); ! error.empty())
            return error;

        if (auto error = Catalogue::load (options.dataFolder, catalogue, &installers, options.testProducts); ! error.empty())
            return error;

        consoleLine ("serving " + std::to_string (installers.entries.size()) + " sample installers from " + options.installersFile
                     + (options.testProducts ? ", test products included" : ""));
    }

    if (auto error = store.open (options.dataFolder, options.tokenPrefix, options.limits); ! error.empty())
        return error;

    if (options.mail.outboxPath.empty())
        options.mail.outboxPath = options.dataFolder + "/outbox.log";

    mailer = std::make_unique<Mailer> (options.mail);

    const bool defaultAddresses = options.listenAddresses.empty();
    auto addresses = defaultAddresses ? std::vector<std::string> { "127.0.0.1", "::1" } : options.listenAddresses;
    boundPort = options.port;

    for (std::size_t i = 0; i < addresses.size(); ++i)
    {
        auto server = std::make_unique<httplib::SSLServer> (options.certificateFile.c_str(), options.privateKeyFile.c_str());

        if (! server->is_valid())
            return "cannot load the certificate " + options.certificateFile + " with its key " + options.privateKeyFile;

        if (auto error = secureTls (*server->ssl_context()); ! error.empty())
            return error;

        // slow answers of the test mode must not starve the other requests
        server->new_task_queue = []
        { return new httplib::ThreadPool (32); };
        server->set_keep_alive_max_count (1000);
        // longer than a client keeps an idle connection (WinINet under Wine: a minute), so that a
        // client never sends on a connection this side has already closed
        server->set_keep_alive_timeout (75);
        server->set_payload_max_length (1 << 20);
        // small answers go out at once instead of waiting for the client's delayed ACK (40 ms a
        // request); accepted sockets inherit the option from the listening one
        server->set_socket_options ([] (socket_t sock)
                                    {
                                        int yes = 1;
                                        const auto* option = reinterpret_cast<const char*> (&yes);
#ifdef _WIN32
                                        // SO_REUSEADDR on Windows would let another program take the port over
                                        ::setsockopt (sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, option, sizeof (yes));
#else
                                        ::setsockopt (sock, SOL_SOCKET, SO_REUSEADDR, option, sizeof (yes));
#endif
                                        ::setsockopt (sock, IPPROTO_TCP, TCP_NODELAY, option, sizeof (yes)); });
        addRoutes (*server);

        bool bound = false;

        if (boundPort == 0)
        {
            boundPort = server->bind_to_any_port (addresses[i]);
            bound = boundPort > 0;
        }
        else
        {
            bound = server->bind_to_port (addresses[i], boundPort);
        }

        if (! bound)
        {
            // the IPv6 loopback is a courtesy for clients that resolve localhost to ::1 first
            if (defaultAddresses && i > 0)
            {
                consoleLine ("note: not listening on " + addresses[i] + " (not available here)");
                continue;
            }

            return "cannot listen on " + addresses[i] + " port " + std::to_string (options.port) + " (in use, or not allowed)";
        }

        consoleLine ("listening on " + (addresses[i].find (':') != std::string::npos ? "[" + addresses[i] + "]" : addresses[i]) + ":" + std::to_string (boundPort));
        servers.push_back (std::move (server));
    }

    if (options.origin.empty())
        options.origin = "https://localhost:" + std::to_string (boundPort);

    fileLinks = std::make_unique<FileLinks> (options.origin, options.downloadLifetime);
    return {};
}

void VendorServer::run()
{
    for (auto& s : servers)
        listeners.emplace_back ([server = s.get()]
                                { server->listen_after_bind(); });

    // stop() only reaches a server whose accept loop runs: one asked to stop before that point
    // would listen on for ever, so nothing (the ready file, a stop) comes before it runs
    for (auto& s : servers)
        for (int waited = 0; ! s->is_running() && waited < 10000; ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

    if (! options.readyFile.empty())
        if (auto error = writeFileAtomically (options.readyFile, std::to_string (boundPort) + "\n"); ! error.empty())
            consoleLine ("warning: " + error);

    {
        std::unique_lock<std::mutex> guard (stateLock);
        stopped.wait (guard, [this]
                      { return stopping; });
    }

    for (auto& s : servers)
        s->stop();

    for (auto& t : listeners)
        if (t.joinable())
            t.join();

    listeners.clear();
}

void VendorServer::stop()
{
    {
        const std::lock_guard<std::mutex> guard (stateLock);
        stopping = true;
    }

    stopped.notify_all();
}

bool VendorServer::takeOverride (const std::string& endpoint, Override& active)
{
    const std::lock_guard<std::mutex> guard (stateLock);
    const auto o = overrides.find (endpoint);

    if (o == overrides.end())
        return false;

    active = o->second;

    if (o->second.times > 0 && --o->second.times == 0)
        overrides.erase (o);

    return true;
}

OfferedVersions VendorServer::currentOffers()
{
    const std::lock_guard<std::mutex> guard (stateLock);
    return offers;
}

bool VendorServer::isStopping()
{
    const std::lock_guard<std::mutex> guard (stateLock);
    return stopping;
}

void VendorServer::pause (int milliseconds)
{
    std::unique_lock<std::mutex> guard (stateLock);
    stopped.wait_for (guard, std::chrono::milliseconds (milliseconds), [this]
                      { return stopping; });
}

TestAnswerContext VendorServer::testAnswerContext()
{
    return { options.origin,
             [this] (int milliseconds)
             { pause (milliseconds); },
             [this]
             { return isStopping(); },
             [this] (const std::string& language)
             { return catalogue.catalogAnswer (language, "windows", false, options.origin, currentOffers()); },
             &streamedBytes };
}

void VendorServer::addRoutes (httplib::Server& server)
{
    const auto api = [this] (const httplib::Request& request, httplib::Response& response)
    {
        handleApi (request, response, request.matches[1]);
    };

    const std::string apiPattern = "/api/dorva/v1/(.*)";
    server.Get (apiPattern, api);
    server.Post (apiPattern, api);
    server.Put (apiPattern, api);
    server.Patch (apiPattern, api);
    server.Delete (apiPattern, api);
    server.Options (apiPattern, api);

    server.Get ("/files/([^/]+)", [this] (const httplib::Request& request, httplib::Response& response)
                { serveInstaller (request, response); });

    server.Get ("/pictures/([^/]+)", [this] (const httplib::Request& request, httplib::Response& response)
                {
        const std::string name = request.matches[1];
        const auto path = options.dataFolder + "/pictures/" + name;

        // tests count the fetches of a picture and can make its answer slow or fail ("pictures/NAME")
        if (options.testMode)
        {
            {
                const std::lock_guard<std::mutex> guard (stateLock);
                ++pictureRequests[name];
            }

            if (Override active; takeOverride ("pictures/" + name, active))
            {
                if (active.answer == "half" && fileExists (path))
                    return servePictureCut (request, response, path, contentTypeOf (name));

                if (applyTestAnswer (testAnswerContext(), active.answer, active.parameters, request, response))
                    return;
            }
        }

        if (name.empty() || name.front() == '.' || ! fileExists (path))
            return page (response, 404, "Not found", "<p>There is no such picture.</p>");

        serveFile (request, response, path, contentTypeOf (name), false); });

    server.Get ("/", [this] (const httplib::Request&, httplib::Response& response)
                {
        std::string list;

        for (const auto& p : catalogue.products())
            if (! p.staffOnly())
                list += "<li><a href=\"/products/" + htmlEscaped (p.slug) + "\">" + htmlEscaped (p.name.in ("en")) + "</a> &ndash; " + htmlEscaped (p.kind.in ("en")) + "</li>";

        page (response, 200, "Orlvane Audio", "<p>Plug-ins and applications for music makers. Install and update them with Orlvane Audio Manager.</p><ul>" + list + "</ul>"); });

    server.Get ("/account", [this] (const httplib::Request&, httplib::Response& response)
                { page (response, 200, "Your account", "<p>Your Orlvane Audio account is the e-mail address you sign in with. Orlvane Audio Manager signs you in with a code that we e-mail to you; there is no password to remember.</p><p>To change the address or to close the account, write to <a href=\"/support\">support</a>.</p>"); });

    server.Get ("/support", [this] (const httplib::Request&, httplib::Response& response)
                { page (response, 200, "Support", "<p>Something does not work? Tell us the product, its version and what you saw. The log of Orlvane Audio Manager (manager.log in its data folder) helps us most.</p>"); });

    server.Get ("/products/([a-z0-9-]+)", [this] (const httplib::Request& request, httplib::Response& response)
                {
        const std::string slug = request.matches[1];

        for (const auto& p : catalogue.products())
        {
            if (p.slug != slug || p.staffOnly())
                continue;

            std::string releases;

            for (const auto& [platform, r] : p.releases)
                if (r.published)
                    releases += "<li>" + htmlEscaped (platform) + ": version " + htmlEscaped (r.version) + (r.date.empty() ? "" : ", " + htmlEscaped (r.date)) + "</li>";

            return page (response, 200, p.fullName.in ("en").empty() ? p.name.in ("en") : p.fullName.in ("en"),
                         "<p>" + htmlEscaped (p.summary.in ("en")) + "</p>" + (releases.empty() ? "<p>Not released yet.</p>" : "<ul>" + releases + "</ul>"));
        }

        page (response, 404, "Not found", "<p>There is no such product.</p>"); });

    server.set_error_handler ([this] (const httplib::Request&, httplib::Response& response)
                              {
        if (response.body.empty() && response.content_provider_ == nullptr && response.status != 204 && response.status >= 400)
            page (response, response.status, "Error " + std::to_string (response.status), "<p>The page cannot be shown.</p>"); });

    server.set_exception_handler ([] (const httplib::Request&, httplib::Response& response, std::exception_ptr)
                                  {
        consoleLine ("error: a request failed inside the server");
        answerError (response, 500, "server_error", "The server had an internal problem."); });

    // after the body is final, so that every answer (error pages too) has them
    server.set_post_routing_handler ([] (const httplib::Request&, httplib::Response& response)
                                     { addSecurityHeaders (response); });

    server.set_logger ([] (const httplib::Request& request, const httplib::Response& response)
                       {
        // paths only: bodies hold codes and headers hold tokens
        if (! consoleQuiet())
            consoleLine (request.method + " " + request.path + " " + std::to_string (response.status)); });
}

void VendorServer::serveFile (const httplib::Request&, httplib::Response& response, const std::string& path, const std::string& contentType, bool attachment, int pieceDelayMs)
{
    auto stream = std::make_shared<std::ifstream> (path, std::ios::binary);

    if (! *stream)
        return page (response, 404, "Not found", "<p>The file cannot be read.</p>");

    stream->seekg (0, std::ios::end);
    const auto size = (std::size_t) stream->tellg();
    stream->seekg (0);

    if (attachment)
        response.set_header ("Content-Disposition", "attachment");

    response.set_content_provider (size, contentType, [this, stream, pieceDelayMs] (std::size_t offset, std::size_t length, httplib::DataSink& sink)
                                   {
        if (pieceDelayMs > 0)
            pause (pieceDelayMs);

        std::vector<char> buffer (std::min<std::size_t> (length, pieceDelayMs > 0 ? 1 << 15 : 1 << 16));
        stream->clear();
        stream->seekg ((std::streamoff) offset);
        stream->read (buffer.data(), (std::streamsize) buffer.size());
        const auto n = (std::size_t) stream->gcount();
        return n > 0 && sink.write (buffer.data(), n); });
}

void VendorServer::serveInstaller (const httplib::Request& request, httplib::Response& response)
{
    const std::string name = request.matches[1];

    if (! catalogue.servesFile (name))
        return page (response, 404, "Not found", "<p>There is no such file.</p>");

    switch (fileLinks->check (name, queryValue (request, "expires"), queryValue (request, "signature"), unixNow()))
    {
        case FileLinks::Verdict::valid:
            break;
        case FileLinks::Verdict::missing:
            return page (response, 403, "Forbidden", "<p>Installers are downloaded through Orlvane Audio Manager.</p>");
        case FileLinks::Verdict::invalid:
            return page (response, 403, "Forbidden", "<p>This download address is not valid.</p>");
        case FileLinks::Verdict::expired:
            return page (response, 403, "Forbidden", "<p>This download address has expired. Start the download again.</p>");
    }

    // tests can make a file's answer fail, or trickle so that a client sees its progress ("files/NAME")
    int pieceDelayMs = 0;

    if (Override active; options.testMode && takeOverride ("files/" + name, active))
    {
        if (active.answer == "trickle")
            pieceDelayMs = integerParameter (active.parameters, "ms", 100, 0, 10000);
        else if (applyTestAnswer (testAnswerContext(), active.answer, active.parameters, request, response))
            return;
    }

    serveFile (request, response, options.dataFolder + "/files/" + name, "application/octet-stream", true, pieceDelayMs);
}

void VendorServer::handleApi (const httplib::Request& request, httplib::Response& response, const std::string& endpoint)
{
    if (options.testMode)
    {
        if (endpoint.rfind ("test/", 0) == 0)
            return handleTest (request, response, endpoint.substr (5));

        if (Override active; takeOverride (endpoint, active) && applyTestAnswer (testAnswerContext(), active.answer, active.parameters, request, response))
            return;
    }

    struct Endpoint
    {
        const char* name;
        const char* method;
        void (VendorServer::*handler) (const httplib::Request&, httplib::Response&);
    };

    static const Endpoint endpoints[] = {
        { "code", "POST", &VendorServer::requestCode },
        { "sign-in", "POST", &VendorServer::signIn },
        { "catalog", "GET", &VendorServer::catalog },
        { "account", "GET", &VendorServer::account },
        { "sign-out", "POST", &VendorServer::signOut },
        { "download", "POST", &VendorServer::download },
    };

    for (const auto& e : endpoints)
    {
        if (endpoint != e.name)
            continue;

        if (request.method != e.method && ! (request.method == "HEAD" && std::string (e.method) == "GET"))
        {
            response.set_header ("Allow", e.method);
            return answerError (response, 405, "method_not_allowed", std::string ("Use ") + e.method + " for \"" + e.name + "\".");
        }

        return (this->*e.handler) (request, response);
    }

    answerError (response, 404, "not_found", "There is no endpoint \"" + endpoint + "\".");
}

bool VendorServer::authenticate (const httplib::Request& request, httplib::Response& response, const Json* body, AccountStore::SessionCheck& session)
{
    const auto header = request.get_header_value ("Authorization");
    std::string scheme = header.substr (0, 7);
    std::transform (scheme.begin(), scheme.end(), scheme.begin(), [] (char c)
                    { return (char) std::tolower ((unsigned char) c); });

    if (scheme != "bearer " || header.size() <= 7)
    {
        answerError (response, 401, "invalid_session", "Sign in first.");
        return false;
    }

    const auto token = header.substr (7);

    // every request with a session names the computer it comes from (the program sends the header):
    // a session works on its own machine only, so a token copied elsewhere is not enough
    auto claim = request.get_header_value ("X-Dorva-Machine");

    if (claim.empty())
        claim = queryValue (request, "machine");

    if (claim.empty() && body != nullptr)
        claim = textOr (*body, "machine");

    session = store.check (token, claim, unixNow());

    if (session.error == "invalid_session")
    {
        answerError (response, 401, "invalid_session", "The session is not valid any more. Please sign in again.");
        return false;
    }

    if (session.error == "machine_mismatch")
    {
        answerError (response, 403, "machine_mismatch", "This session belongs to another computer. Please sign in again.");
        return false;
    }

    return true;
}

void VendorServer::requestCode (const httplib::Request& request, httplib::Response& response)
{
    Json body;

    if (! bodyObject (request, response, body, false))
        return;

    const auto email = AccountStore::normalisedEmail (textOr (body, "email"));

    if (! AccountStore::isEmailAddress (email))
        return answerError (response, 400, "invalid_request", "The e-mail address is not valid.", "email");

    const auto result = store.issueCode (email, unixNow());

    if (result.rateLimited)
    {
        response.set_header ("Retry-After", std::to_string (std::max<std::int64_t> (1, result.retryAfter)));
        return answerError (response, 429, "rate_limited", "Too many codes were asked for this address. Please wait a few minutes.");
    }

    const int minutes = (int) std::max<std::int64_t> (1, options.limits.codeLifetime / 60);

    // an address that may not sign in gets the same answer, so the answer tells nothing about accounts
    if (! result.code.empty())
        if (const auto error = mailer->sendCode (email, result.code, languageOf (textOr (body, "lang")), minutes); ! error.empty())
            return answerError (response, 502, "mail_failed", "The code could not be sent. Please try again later.");

    answerJson (response, 200, { { "sent", true }, { "expires_in", options.limits.codeLifetime } });
}

void VendorServer::signIn (const httplib::Request& request, httplib::Response& response)
{
    Json body;

    if (! bodyObject (request, response, body, false))
        return;

    const auto email = AccountStore::normalisedEmail (textOr (body, "email"));

    if (! AccountStore::isEmailAddress (email))
        return answerError (response, 400, "invalid_request", "The e-mail address is not valid.", "email");

    const auto code = textMember (body, "code");

    if (! code)
        return answerError (response, 400, "invalid_request", "The member \"code\" must be a text.", "code");

    MachineInfo machine;
    machine.machine = textOr (body, "machine");

    if (! isMachineId (machine.machine))
        return answerError (response, 400, "invalid_request", "The member \"machine\" must be 64 lower-case hexadecimal digits.", "machine");

    if (! optionalText (body, "machine_name", 256, machine.machineName, response)
        || ! optionalText (body, "os", 256, machine.os, response)
        || ! optionalText (body, "app_version", 64, machine.appVersion, response)
        || ! optionalText (body, "lang", 16, machine.language, response))
        return;

    const auto result = store.signIn (email, *code, machine, clientOf (request), unixNow());

    if (result.error == "rate_limited")
    {
        static const std::map<std::string, std::string> messages {
            { "address", "Too many wrong codes for this address. Please wait a few minutes." },
            { "client", "Too many wrong codes from this network address. Please wait a few minutes." },
            { "everyone", "Too many wrong codes are being tried at the moment. Please wait a few minutes." },
        };

        response.set_header ("Retry-After", std::to_string (std::max<std::int64_t> (1, result.retryAfter)));
        return answerError (response, 429, "rate_limited", messages.at (result.limit), result.limit);
    }

    if (! result.error.empty())
        return answerError (response, 401, "invalid_credentials", "The code is not right or has expired.");

    consoleLine ("signed in: " + email + " on " + (machine.machineName.empty() ? machine.machine.substr (0, 12) : machine.machineName));
    answerJson (response, 200, { { "session", result.token }, { "account", accountJson (result.account) } });
}

void VendorServer::catalog (const httplib::Request& request, httplib::Response& response)
{
    AccountStore::SessionCheck session;

    if (! authenticate (request, response, nullptr, session))
        return;

    const auto platform = hasQueryValue (request, "platform") ? queryValue (request, "platform") : std::string ("windows");

    if (! isPlatformWord (platform))
        return answerError (response, 400, "invalid_request", "The parameter \"platform\" must be a lower-case word such as windows.", "platform");

    // "installed[code]" = version, as the program reports what this computer has
    std::map<std::string, std::string> installed;

    for (const auto& [name, value] : queryOf (request))
    {
        if (name.size() > 11 && name.compare (0, 10, "installed[") == 0 && name.back() == ']')
        {
            const auto code = name.substr (10, name.size() - 11);

            if (isProductCode (code) && isVersion (value))
                installed[code] = value;
        }
    }

    store.recordInstalled (session.account.email, session.machine, installed, unixNow());
    answerJson (response, 200, catalogue.catalogAnswer (languageOf (queryValue (request, "lang")), platform, session.account.staff, options.origin, currentOffers()));
}

void VendorServer::account (const httplib::Request& request, httplib::Response& response)
{
    AccountStore::SessionCheck session;

    if (authenticate (request, response, nullptr, session))
        answerJson (response, 200, { { "account", accountJson (session.account) } });
}

void VendorServer::signOut (const httplib::Request& request, httplib::Response& response)
{
    Json body;

    if (! bodyObject (request, response, body, true))
        return;

    AccountStore::SessionCheck session;

    if (! authenticate (request, response, &body, session))
        return;

    store.signOut (request.get_header_value ("Authorization").substr (7));
    consoleLine ("signed out: " + session.account.email);
    answerJson (response, 200, { { "signed_out", true } });
}

void VendorServer::download (const httplib::Request& request, httplib::Response& response)
{
    Json body;

    if (! bodyObject (request, response, body, false))
        return;

    AccountStore::SessionCheck session;

    if (! authenticate (request, response, &body, session))
        return;

    const auto product = textOr (body, "product");
    const auto platform = textOr (body, "platform");

    if (! isProductCode (product))
        return answerError (response, 400, "invalid_request", "The member \"product\" must be a product code.", "product");

    if (! isPlatformWord (platform))
        return answerError (response, 400, "invalid_request", "The member \"platform\" must be a lower-case word such as windows.", "platform");

    const auto lookup = catalogue.download (product, platform, session.account.staff, *fileLinks, unixNow(), currentOffers());

    if (! lookup.error.empty())
        return answerError (response, lookup.status, lookup.error, lookup.message);

    answerJson (response, 200, lookup.answer);
}

void VendorServer::servePictureCut (const httplib::Request& request, httplib::Response& response, const std::string& path, const std::string& contentType)
{
    // a connection that drops half-way through a real picture: its whole length announced, the
    // first half of its own bytes sent, then the connection closed
    const auto bytes = std::make_shared<std::string> (readWholeFile (path).value_or (std::string()));
    const auto sent = bytes->size() / 2;
    const int fd = request.ssl != nullptr ? SSL_get_fd (request.ssl) : -1;

    response.set_content_provider (bytes->size(), contentType, [bytes, sent, fd] (std::size_t offset, std::size_t wanted, httplib::DataSink& sink)
                                   {
        if (offset < sent)
            return sink.write (bytes->data() + offset, std::min (wanted, sent - offset));

        if (fd >= 0)
            ::shutdown (fd, SHUT_RDWR);

        return false; });
}

void VendorServer::handleTest (const httplib::Request& request, httplib::Response& response, const std::string& name)
{
    // parameters come from the query and, for a JSON object body, from the body
    Json parameters = Json::object();

    for (const auto& [key, value] : queryOf (request))
        parameters[key] = value;

    if (const auto body = parseJson (request.body); body.is_object())
        for (const auto& [key, value] : body.items())
            parameters[key] = value;

    struct Control
    {
        const char* name;
        const char* method; // nullptr: any
        void (VendorServer::*handler) (const httplib::Request&, httplib::Response&, const Json& parameters);
    };

    // the routes that set the server's test state; every other name is a test answer. One route
    // has two spellings: the program's test helper posts clear-overrides, a script may DELETE override
    static const Control controls[] = {
        { "clear-overrides", nullptr, &VendorServer::clearOverrides },
        { "override", "DELETE", &VendorServer::clearOverrides },
        { "override", nullptr, &VendorServer::setOverride },
        { "offer", nullptr, &VendorServer::setOffer },
        { "expire-codes", nullptr, &VendorServer::expireCodes },
        { "revoke", nullptr, &VendorServer::revokeSessions },
        { "reset-limits", nullptr, &VendorServer::resetLimits },
        { "state", nullptr, &VendorServer::describeState },
    };

    for (const auto& c : controls)
        if (name == c.name && (c.method == nullptr || request.method == c.method))
            return (this->*c.handler) (request, response, parameters);

    if (! applyTestAnswer (testAnswerContext(), name, parameters, request, response))
        answerJson (response, 200, { { "slow", true }, { "ms", integerParameter (parameters, "ms", 5000, 0, 600000) } });
}

void VendorServer::clearOverrides (const httplib::Request&, httplib::Response& response, const Json&)
{
    const std::lock_guard<std::mutex> guard (stateLock);
    overrides.clear();
    answerJson (response, 200, { { "ok", true } });
}

void VendorServer::setOverride (const httplib::Request&, httplib::Response& response, const Json& parameters)
{
    const auto endpoint = textOr (parameters, "endpoint");
    const auto answer = textOr (parameters, "answer");

    if (endpoint.empty() || answer.empty() || endpoint.rfind ("test/", 0) == 0)
        return answerError (response, 400, "invalid_request", "Give \"endpoint\" (not a test one) and \"answer\".");

    const std::lock_guard<std::mutex> guard (stateLock);
    overrides[endpoint] = { answer, integerParameter (parameters, "times", 1, 0, 1000000), parameters };
    answerJson (response, 200, { { "ok", true } });
}

void VendorServer::setOffer (const httplib::Request& request, httplib::Response& response, const Json& parameters)
{
    const std::lock_guard<std::mutex> guard (stateLock);

    if (request.method == "DELETE")
    {
        offers.clear();
        return answerJson (response, 200, { { "ok", true } });
    }

    const auto product = textOr (parameters, "product");
    const auto version = textOr (parameters, "version");

    if (! isProductCode (product))
        return answerError (response, 400, "invalid_request", "Give \"product\" and, to offer one of its releases, \"version\".");

    if (version.empty())
        offers.erase (product);
    else if (! catalogue.hasRelease (product, version))
        return answerError (response, 404, "unknown_release", "There is no release " + version + " of " + product + ".");
    else
        offers[product] = version;

    answerJson (response, 200, { { "ok", true } });
}

void VendorServer::expireCodes (const httplib::Request&, httplib::Response& response, const Json&)
{
    store.expireCodes();
    answerJson (response, 200, { { "ok", true } });
}

void VendorServer::revokeSessions (const httplib::Request&, httplib::Response& response, const Json& parameters)
{
    answerJson (response, 200, { { "revoked", store.revokeSessions (textOr (parameters, "email")) } });
}

void VendorServer::resetLimits (const httplib::Request&, httplib::Response& response, const Json&)
{
    store.resetLimits();
    answerJson (response, 200, { { "ok", true } });
}

void VendorServer::describeState (const httplib::Request&, httplib::Response& response, const Json&)
{
    auto state = store.describe();
    const std::lock_guard<std::mutex> guard (stateLock);
    state["overrides"] = Json::object();

    for (const auto& [endpoint, o] : overrides)
        state["overrides"][endpoint] = { { "answer", o.answer }, { "times", o.times } };

    state["streamed_bytes"] = streamedBytes.load();
    state["offers"] = Json::object();

    for (const auto& [product, version] : offers)
        state["offers"][product] = version;

    state["picture_requests"] = Json::object();

    for (const auto& [picture, count] : pictureRequests)
        state["picture_requests"][picture] = count;

    answerJson (response, 200, state);
}
} // namespace orlvane::vendor
