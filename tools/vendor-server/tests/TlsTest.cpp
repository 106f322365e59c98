// The server's TLS as clients of every kind meet it: handshakes offering one kind of cipher each.

#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#ifdef _WIN32
    #include <winsock2.h>
    #include <ws2tcpip.h>
#else
    #include <arpa/inet.h>
    #include <netinet/in.h>
    #include <sys/socket.h>
    #include <unistd.h>
#endif

using namespace orlvane::vendor::test;

namespace
{
#ifdef _WIN32
void closeSocket (socket_t s)
{
    ::closesocket (s);
}
#else
void closeSocket (socket_t s)
{
    ::close (s);
}
#endif

struct Handshake
{
    bool done = false;
    std::string protocol, cipher;
    unsigned long ticketLifetime = 0;
};

struct Offer
{
    int lowest, highest; // protocol versions
    std::string tls12Ciphers; // empty: OpenSSL's default
    std::string tls13Suites;
};

/** One handshake with localhost at the port, checking the certificate against the development CA. */
Handshake handshake (int port, const Offer& offer)
{
    Handshake result;
    std::unique_ptr<SSL_CTX, decltype (&SSL_CTX_free)> context (SSL_CTX_new (TLS_client_method()), SSL_CTX_free);

    if (context == nullptr
        || SSL_CTX_set_min_proto_version (context.get(), offer.lowest) != 1
        || SSL_CTX_set_max_proto_version (context.get(), offer.highest) != 1
        || (! offer.tls12Ciphers.empty() && SSL_CTX_set_cipher_list (context.get(), offer.tls12Ciphers.c_str()) != 1)
        || (! offer.tls13Suites.empty() && SSL_CTX_set_ciphersuites (context.get(), offer.tls13Suites.c_str()) != 1)
        || SSL_CTX_load_verify_locations (context.get(), ORLVANE_DEV_CA_PEM, nullptr) != 1)
    {
        ADD_FAILURE() << "the client could not make that offer";
        return result;
    }

    SSL_CTX_set_verify (context.get(), SSL_VERIFY_PEER, nullptr);
    const socket_t sock = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons ((std::uint16_t) port);
    ::inet_pton (AF_INET, "127.0.0.1", &address.sin_addr);

    if (::connect (sock, (const sockaddr*) &address, sizeof (address)) != 0)
    {
        closeSocket (sock);
        ADD_FAILURE() << "no connection";
        return result;
    }

    std::unique_ptr<SSL, decltype (&SSL_free)> ssl (SSL_new (context.get()), SSL_free);
    SSL_set_fd (ssl.get(), (int) sock);
    SSL_set_tlsext_host_name (ssl.get(), "localhost");
    SSL_set1_host (ssl.get(), "localhost");
    result.done = SSL_connect (ssl.get()) == 1;

    if (result.done)
    {
        result.protocol = SSL_get_version (ssl.get());
        result.cipher = SSL_get_cipher_name (ssl.get());
        result.ticketLifetime = SSL_SESSION_get_ticket_lifetime_hint (SSL_get_session (ssl.get()));
        SSL_shutdown (ssl.get());
    }

    ERR_clear_error();
    ssl.reset();
    closeSocket (sock);
    return result;
}
} // namespace

TEST (VendorServerTls, OnlyForwardSecretAeadCiphersInTheServersOrder)
{
    TemporaryFolder folder;
    ServerProcess server;
    ASSERT_TRUE (server.start (folder.path() + "/data", { "--demo" })) << server.output();

    struct Case
    {
        const char* what;
        Offer offer;
        const char* cipher; // nullptr: refused
    };

    const Case cases[] = {
        // refused: old protocols, keys without forward secrecy, CBC
        { "TLS 1.0 and 1.1", { TLS1_VERSION, TLS1_1_VERSION, "DEFAULT:@SECLEVEL=0", "" }, nullptr },
        { "static RSA with AES-GCM", { TLS1_2_VERSION, TLS1_2_VERSION, "AES128-GCM-SHA256:AES256-GCM-SHA384", "" }, nullptr },
        { "static RSA with CBC", { TLS1_2_VERSION, TLS1_2_VERSION, "AES128-SHA:AES256-SHA:AES128-SHA256:AES256-SHA256", "" }, nullptr },
        { "ECDHE with CBC", { TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA:ECDHE-RSA-AES128-SHA256:ECDHE-RSA-AES256-SHA384", "" }, nullptr },
        // taken
        { "ECDHE with AES-128-GCM", { TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", "" }, "ECDHE-RSA-AES128-GCM-SHA256" },
        { "ECDHE with AES-256-GCM", { TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES256-GCM-SHA384", "" }, "ECDHE-RSA-AES256-GCM-SHA384" },
        { "ECDHE with ChaCha20-Poly1305", { TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", "" }, "ECDHE-RSA-CHACHA20-POLY1305" },
        { "TLS 1.3 AES-128-GCM", { TLS1_3_VERSION, TLS1_3_VERSION, "", "TLS_AES_128_GCM_SHA256" }, "TLS_AES_128_GCM_SHA256" },
        { "TLS 1.3 AES-256-GCM", { TLS1_3_VERSION, TLS1_3_VERSION, "", "TLS_AES_256_GCM_SHA384" }, "TLS_AES_256_GCM_SHA384" },
        { "TLS 1.3 ChaCha20-Poly1305", { TLS1_3_VERSION, TLS1_3_VERSION, "", "TLS_CHACHA20_POLY1305_SHA256" }, "TLS_CHACHA20_POLY1305_SHA256" },
        // the server's order, whatever the client prefers
        { "TLS 1.2, the client preferring ChaCha20", { TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256", "" }, "ECDHE-RSA-AES128-GCM-SHA256" },
        { "TLS 1.3, the client preferring ChaCha20", { TLS1_3_VERSION, TLS1_3_VERSION, "", "TLS_CHACHA20_POLY1305_SHA256:TLS_AES_256_GCM_SHA384:TLS_AES_128_GCM_SHA256" }, "TLS_AES_128_GCM_SHA256" },
        { "a client of today, offering everything", { TLS1_VERSION, TLS1_3_VERSION, "", "" }, "TLS_AES_128_GCM_SHA256" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto h = handshake (server.port(), c.offer);
        EXPECT_EQ (h.done, c.cipher != nullptr) << h.protocol << " " << h.cipher;

        if (c.cipher != nullptr)
        {
            EXPECT_EQ (h.cipher, c.cipher);
        }
    }

    // a TLS 1.2 session ticket resumes for five minutes, not the library's two hours
    const auto tls12 = handshake (server.port(), { TLS1_2_VERSION, TLS1_2_VERSION, "", "" });
    ASSERT_TRUE (tls12.done);
    EXPECT_EQ (tls12.protocol, "TLSv1.2");
    EXPECT_EQ (tls12.ticketLifetime, 300u);

    EXPECT_EQ (server.stop(), 0) << server.output();
}
