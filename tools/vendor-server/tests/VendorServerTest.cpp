// The reference vendor server, run as a real process and spoken to over HTTPS.

#include "ServerProcess.h"

#include "BuildConfig.h"
#include "ReleaseSigning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#ifdef _WIN32
    #include <winsock2.h>
    #include <ws2tcpip.h>
#else
    #include <arpa/inet.h>
    #include <netinet/in.h>
    #include <sys/socket.h>
    #include <unistd.h>
#endif

using namespace orlvane::vendor;
using namespace orlvane::vendor::test;

namespace
{
const std::string api = "/api/dorva/v1/";
const std::string customer = "demo@example.com";
const std::string staff = "staff@example.com";

class VendorServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (folder.path().empty());
        data = folder.path() + "/data";
        ASSERT_TRUE (server.start (data)) << server.output();
    }

    void TearDown() override
    {
        // a clean exit also means no sanitizer report in the server
        EXPECT_EQ (server.stop(), 0) << server.output();
    }

    /** Asks for a code and signs in with it from the outbox: the session token. */
    std::string signIn (const std::string& email, char machine = 'a')
    {
        const auto code = server.post (api + "code", Json { { "email", email }, { "lang", "en" } });
        EXPECT_EQ (code.status, 200) << code.body;
        const auto answer = server.post (api + "sign-in", signInBody (email, latestCode (data, email), machine));
        EXPECT_EQ (answer.status, 200) << answer.body;
        return answer.json.is_object() ? answer.json.value ("session", "") : std::string();
    }

    static Json signInBody (const std::string& email, const std::string& code, char machine = 'a')
    {
        return Json { { "machine", machineId (machine) },
                      { "machine_name", "STUDIO-PC" },
                      { "os", "Windows 10 (19045)" },
                      { "email", email },
                      { "code", code },
                      { "app_version", "1.0.0.4" },
                      { "lang", "en" } };
    }

    const Json* product (const Json& catalog, const std::string& code)
    {
        for (const auto& p : catalog["products"])
            if (p["code"] == code)
                return &p;

        return nullptr;
    }

    /** How many products the server's catalogue file defines, and how many of them only staff see. */
    std::pair<size_t, size_t> definedProducts() const
    {
        std::ifstream in (data + "/catalog.json");
        const auto catalog = Json::parse (in);
        size_t hidden = 0;

        for (const auto& p : catalog["products"])
            hidden += p.value ("status", "") == "hidden" ? 1 : 0;

        return { catalog["products"].size(), hidden };
    }

    TemporaryFolder folder;
    std::string data;
    ServerProcess server;
};

TEST_F (VendorServerTest, SignInWithTheMailedCode)
{
    const auto requested = server.post (api + "code", Json { { "email", "  Demo@Example.COM " }, { "lang", "pl" } });
    ASSERT_EQ (requested.status, 200) << requested.body;
    EXPECT_EQ (requested.error(), "");

    // the outbox holds the code, in the language asked for, for the address as typed without blanks and case
    const auto mails = outbox (data);
    ASSERT_EQ (mails.size(), 1u);
    const auto code = mails[0].value ("code", "");
    EXPECT_EQ (mails[0].value ("to", ""), customer);
    EXPECT_EQ (code.size(), 6u);
    EXPECT_EQ (code.find_first_not_of ("0123456789"), std::string::npos);
    EXPECT_NE (mails[0].value ("text", "").find ("Twój kod logowania: " + code), std::string::npos);
    EXPECT_NE (server.output().find ("code " + code + " for " + customer), std::string::npos) << "the console shows the code";

    const auto wrong = server.post (api + "sign-in", signInBody (customer, code == "000000" ? "111111" : "000000"));
    EXPECT_EQ (wrong.status, 401);
    EXPECT_EQ (wrong.error(), "invalid_credentials");

    const auto answer = server.post (api + "sign-in", signInBody (customer, code));
    ASSERT_EQ (answer.status, 200) << answer.body;
    const auto token = answer.json.value ("session", "");
    EXPECT_EQ (token.rfind (dorva::buildconfig::sessionTokenPrefix, 0), 0u) << token;
    EXPECT_GE (token.size(), 40u);
    EXPECT_EQ (answer.json["account"], (Json { { "email", customer }, { "name", "Alex Demo" } }));

    // a code works once
    const auto again = server.post (api + "sign-in", signInBody (customer, code));
    EXPECT_EQ (again.error(), "invalid_credentials");

    const auto account = server.get (api + "account", token);
    EXPECT_EQ (account.status, 200);
    EXPECT_EQ (account.json, (Json { { "account", { { "email", customer }, { "name", "Alex Demo" } } } }));
}

TEST_F (VendorServerTest, ExpiredAndUsedUpCodesAreRefused)
{
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
    auto code = latestCode (data, customer);
    ASSERT_EQ (server.post (api + "test/expire-codes", std::string ("{}")).status, 200);
    EXPECT_EQ (server.post (api + "sign-in", signInBody (customer, code)).error(), "invalid_credentials");

    // five wrong tries use the code up, so the right one no longer helps
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
    code = latestCode (data, customer);
    const auto wrongCode = code == "123456" ? std::string ("654321") : std::string ("123456");

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (server.post (api + "sign-in", signInBody (customer, wrongCode)).error(), "invalid_credentials");

    EXPECT_EQ (server.post (api + "sign-in", signInBody (customer, code)).error(), "invalid_credentials");

    // a newer code replaces the older one
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
    const auto first = latestCode (data, customer);
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
    const auto second = latestCode (data, customer);

    if (first != second)
    {
        EXPECT_EQ (server.post (api + "sign-in", signInBody (customer, first)).error(), "invalid_credentials");
    }

    EXPECT_EQ (server.post (api + "sign-in", signInBody (customer, second)).status, 200);
}

TEST_F (VendorServerTest, TooManyRequestsAreRateLimited)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200) << i;

    const auto limited = server.post (api + "code", Json { { "email", customer } });
    EXPECT_EQ (limited.status, 429);
    EXPECT_EQ (limited.error(), "rate_limited");
    EXPECT_FALSE (limited.json.value ("message", "").empty());
    EXPECT_GT (std::atoi (limited.header ("Retry-After").c_str()), 0);
    EXPECT_EQ (outbox (data).size(), 5u) << "no code is mailed beyond the limit";

    // the limit is per address
    EXPECT_EQ (server.post (api + "code", Json { { "email", "other@example.com" } }).status, 200);

    // wrong sign-ins are limited too
    Answer last;

    for (int i = 0; i < 11; ++i)
        last = server.post (api + "sign-in", signInBody ("other@example.com", "999999"));

    EXPECT_EQ (last.status, 429);
    EXPECT_EQ (last.error(), "rate_limited");
    EXPECT_EQ (last.json.value ("reason", ""), "address");

    // one client guessing at many addresses meets its own limit: 30 wrong codes, 10 of them above
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (server.post (api + "sign-in", signInBody ("guess" + std::to_string (i) + "@example.com", "999999")).status, 401) << i;

    last = server.post (api + "sign-in", signInBody ("guess-more@example.com", "999999"));
    EXPECT_EQ (last.status, 429);
    EXPECT_EQ (last.json.value ("reason", ""), "client");
}

TEST (VendorServerProgram, WrongCodesAreLimitedPerAddressPerClientAndForEveryone)
{
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";
    ServerProcess server;
    ASSERT_TRUE (server.start (data, { "--demo", "--test-mode", "--failure-limit", "2", "--client-failure-limit", "3", "--global-failure-limit", "5" })) << server.output();

    for (const auto* email : { "carol@example.com", "gina@example.com" })
        ASSERT_EQ (server.post (api + "code", Json { { "email", email } }).status, 200);

    struct Step
    {
        const char* client;
        const char* email;
        bool rightCode;
        int status;
        const char* reason; // of a refusal for the limit
    };

    // a wrong code counts for its address, its client and everyone; a refused sign-in counts for none
    const Step steps[] = {
        { "127.0.0.1", "alice@example.com", false, 401, "" },
        { "127.0.0.1", "alice@example.com", false, 401, "" },
        { "127.0.0.1", "alice@example.com", false, 429, "address" },
        { "127.0.0.1", "bob@example.com", false, 401, "" },
        { "127.0.0.1", "carol@example.com", false, 429, "client" },
        { "127.0.0.1", "carol@example.com", true, 429, "client" }, // refused before the code is looked at
        { "127.0.0.2", "carol@example.com", true, 200, "" },
        { "127.0.0.2", "dave@example.com", false, 401, "" },
        { "127.0.0.3", "erin@example.com", false, 401, "" },
        { "127.0.0.4", "frank@example.com", false, 429, "everyone" },
        { "127.0.0.4", "gina@example.com", true, 429, "everyone" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (std::string (step.client) + " " + step.email);
        const auto code = step.rightCode ? latestCode (data, step.email) : std::string ("000000");
        ASSERT_EQ (code.size(), 6u);
        const auto answer = server.postFrom (step.client, api + "sign-in", Json { { "email", step.email }, { "code", code }, { "machine", machineId ('a') } });
        EXPECT_EQ (answer.status, step.status) << answer.body;

        if (step.status == 429)
        {
            EXPECT_EQ (answer.error(), "rate_limited");
            EXPECT_EQ (answer.json.value ("reason", ""), step.reason);
            EXPECT_FALSE (answer.json.value ("message", "").empty());
            EXPECT_GT (std::atoi (answer.header ("Retry-After").c_str()), 0);
        }
    }

    // the refused right code was not used up
    ASSERT_EQ (server.post (api + "test/reset-limits", std::string ("{}")).status, 200);
    EXPECT_EQ (server.postFrom ("127.0.0.4", api + "sign-in", Json { { "email", "gina@example.com" }, { "code", latestCode (data, "gina@example.com") }, { "machine", machineId ('a') } }).status, 200);
    EXPECT_EQ (server.stop(), 0);
}

TEST (VendorServerProgram, ARightCodeEndsTheAddressesCountButNotTheClients)
{
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";
    ServerProcess server;
    ASSERT_TRUE (server.start (data, { "--demo", "--test-mode", "--failure-limit", "2", "--client-failure-limit", "3" })) << server.output();
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);

    struct Step
    {
        const char* email;
        bool rightCode;
        int status;
    };

    // the address may fail twice in the window; the client three times
    const Step steps[] = {
        { customer.c_str(), false, 401 },
        { customer.c_str(), true, 200 },
        { customer.c_str(), false, 401 },
        { customer.c_str(), false, 401 }, // the failure before the right code no longer counts
        { "bob@example.com", false, 429 }, // but the client's count went on
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (std::string (step.email) + (step.rightCode ? " right" : " wrong"));
        const auto code = step.rightCode ? latestCode (data, step.email) : std::string ("000000");
        ASSERT_NE (code, step.rightCode ? "000000" : "");
        const auto answer = server.post (api + "sign-in", Json { { "email", step.email }, { "code", code }, { "machine", machineId ('a') } });
        EXPECT_EQ (answer.status, step.status) << answer.body;

        if (step.status == 429)
        {
            EXPECT_EQ (answer.json.value ("reason", ""), "client");
        }
    }

    EXPECT_EQ (server.stop(), 0);
}

TEST (VendorServerProgram, LimitTablesAndPendingCodesStayWithinTheirSize)
{
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";
    ServerProcess server;
    ASSERT_TRUE (server.start (data, { "--demo", "--test-mode", "--limit-entries", "3" })) << server.output();

    std::vector<std::string> emails;

    for (int i = 0; i < 6; ++i)
    {
        emails.push_back ("flood" + std::to_string (i) + "@example.com");
        ASSERT_EQ (server.post (api + "code", Json { { "email", emails.back() } }).status, 200);
        EXPECT_EQ (server.postFrom ("127.0.0." + std::to_string (i + 2), api + "sign-in", Json { { "email", "wrong" + std::to_string (i) + "@example.com" }, { "code", "000000" }, { "machine", machineId ('a') } }).status, 401);
    }

    const auto state = server.get (api + "test/state").json;
    EXPECT_EQ (state["limit_tables"], (Json { { "code_requests", 3 }, { "address_failures", 3 }, { "client_failures", 3 } })) << state.dump();
    EXPECT_EQ (state["pending_codes"], (Json { "flood3@example.com", "flood4@example.com", "flood5@example.com" })) << "the oldest codes made room";

    const auto signInWith = [&] (const std::string& email)
    { return server.post (api + "sign-in", Json { { "email", email }, { "code", latestCode (data, email) }, { "machine", machineId ('a') } }).status; };
    EXPECT_EQ (signInWith (emails.front()), 401);
    EXPECT_EQ (signInWith (emails.back()), 200);
    EXPECT_EQ (server.stop(), 0);
}

TEST_F (VendorServerTest, MalformedRequestsGetInvalidRequestWithAMessage)
{
    struct Case
    {
        const char* endpoint;
        std::string body;
    };

    const Case cases[] = {
        { "code", "" },
        { "code", "not json" },
        { "code", "[\"demo@example.com\"]" },
        { "code", R"({"email": 5})" },
        { "code", R"({"email": "no-at-sign"})" },
        { "code", R"({"email": "two@@example.com"})" },
        { "sign-in", R"({"email": "demo@example.com", "machine": ")" + machineId ('a') + R"("})" },
        { "sign-in", R"({"email": "demo@example.com", "code": 123456, "machine": ")" + machineId ('a') + R"("})" },
        { "sign-in", R"({"email": "demo@example.com", "code": "123456"})" },
        { "sign-in", R"({"email": "demo@example.com", "code": "123456", "machine": ")" + machineId ('A') + R"("})" },
        { "sign-in", R"({"email": "demo@example.com", "code": "123456", "machine": ")" + machineId ('a') + R"(", "os": 10})" },
        { "sign-in", "{" },
    };

    for (const auto& c : cases)
    {
        const auto answer = server.post (api + c.endpoint, c.body);
        EXPECT_EQ (answer.status, 400) << c.endpoint << " " << c.body;
        EXPECT_EQ (answer.error(), "invalid_request") << c.endpoint << " " << c.body;
        EXPECT_FALSE (answer.json.value ("message", "").empty()) << c.endpoint << " " << c.body;
    }

    const auto token = signIn (customer);

    for (const auto* body : { "{}", R"({"product": "Aurora"})", R"({"product": "aurora-reverb"})", R"({"product": "aurora-reverb", "platform": "Win 64"})", "[]" })
    {
        const auto answer = server.post (api + "download", std::string (body), token);
        EXPECT_EQ (answer.status, 400) << body;
        EXPECT_EQ (answer.error(), "invalid_request") << body;
    }

    EXPECT_EQ (server.get (api + "catalog?platform=Windows%2010", token).error(), "invalid_request");
}

TEST_F (VendorServerTest, SessionsAreCheckedOnEveryCall)
{
    const auto token = signIn (customer, 'a');

    struct Call
    {
        const char* method;
        const char* endpoint;
        const char* body;
    };

    const Call calls[] = {
        { "GET", "catalog?platform=windows&lang=en", "" },
        { "GET", "account", "" },
        { "POST", "download", R"({"product": "aurora-reverb", "platform": "windows"})" },
    };

    for (const auto& call : calls)
    {
        EXPECT_EQ (server.send (call.method, api + call.endpoint, call.body, token).status, 200) << call.endpoint;

        for (const auto& bad : { std::string(), std::string ("oam_unknown"), token + "x", std::string ("abc_") + token.substr (4) })
        {
            const auto answer = server.send (call.method, api + call.endpoint, call.body, bad);
            EXPECT_EQ (answer.status, 401) << call.endpoint << " " << bad;
            EXPECT_EQ (answer.error(), "invalid_session") << call.endpoint << " " << bad;
        }

        // the session belongs to the machine it was granted to
        const auto elsewhere = server.send (call.method, api + call.endpoint, call.body, token, { { "X-Dorva-Machine", machineId ('b') } });
        EXPECT_EQ (elsewhere.status, 403) << call.endpoint;
        EXPECT_EQ (elsewhere.error(), "machine_mismatch") << call.endpoint;
        EXPECT_EQ (server.send (call.method, api + call.endpoint, call.body, token, { { "X-Dorva-Machine", machineId ('a') } }).status, 200) << call.endpoint;

        // a token alone is no session: taken to another computer, it comes without this one's claim
        const auto unclaimed = server.send (call.method, api + call.endpoint, call.body, token, { { "X-Dorva-Machine", "" } });
        EXPECT_EQ (unclaimed.status, 403) << call.endpoint;
        EXPECT_EQ (unclaimed.error(), "machine_mismatch") << call.endpoint;
    }

    for (const auto* signOut : { "", "{}", R"({"machine": ""})" })
        EXPECT_EQ (server.send ("POST", api + "sign-out", signOut, token, { { "X-Dorva-Machine", "" } }).error(), "machine_mismatch") << signOut;

    const auto other = signIn (customer, 'c');
    EXPECT_EQ (server.post (api + "sign-out", std::string ("{}"), token).status, 200);
    EXPECT_EQ (server.get (api + "account", token).error(), "invalid_session");
    EXPECT_EQ (server.post (api + "sign-out", std::string ("{}"), token).error(), "invalid_session");
    EXPECT_EQ (server.get (api + "account", other).status, 200) << "signing out ends that session only";

    // revoking every session of the address, as staff would for a lost computer
    EXPECT_EQ (server.post (api + "test/revoke", Json { { "email", customer } }).json.value ("revoked", 0), 1);
    EXPECT_EQ (server.get (api + "account", other).error(), "invalid_session");
}

TEST_F (VendorServerTest, SessionsSurviveARestart)
{
    const auto token = signIn (customer);
    ASSERT_EQ (server.stop(), 0);

    // no token is stored in the clear
    std::ifstream in (data + "/state.json");
    const std::string state ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    EXPECT_NE (state.find (customer), std::string::npos);
    EXPECT_EQ (state.find (token), std::string::npos);
    EXPECT_EQ (state.find (token.substr (4)), std::string::npos);

    ASSERT_TRUE (server.start (data)) << server.output();
    const auto account = server.get (api + "account", token);
    EXPECT_EQ (account.status, 200);
    EXPECT_EQ (account.json["account"]["email"], customer);
}

TEST_F (VendorServerTest, CatalogueAsEachAccountSeesIt)
{
    const auto token = signIn (customer);
    const auto answer = server.get (api + "catalog?platform=windows&lang=en", token);
    ASSERT_EQ (answer.status, 200) << answer.body;
    const auto& catalog = answer.json;
    ASSERT_TRUE (catalog["products"].is_array());
    const auto [defined, hidden] = definedProducts();
    ASSERT_GT (hidden, 0u);
    EXPECT_EQ (catalog["products"].size(), defined - hidden) << "the staff-only products are left out";
    EXPECT_EQ (product (catalog, "quarry-lab"), nullptr);

    std::set<std::string> types, formats;

    struct PictureFormat
    {
        std::string extension, signature, contentType;
    };

    const PictureFormat pictureFormats[] = {
        { ".png", std::string ("\x89PNG\r\n\x1a\n", 8), "image/png" },
        { ".jpg", "\xff\xd8\xff", "image/jpeg" },
        { ".gif", "GIF89a", "image/gif" },
    };

    for (const auto& p : catalog["products"])
    {
        const auto code = p.value ("code", "");
        types.insert (p.value ("type", ""));

        for (const auto* name : { "code", "slug", "type", "status", "name", "full_name", "kind", "summary", "image", "url", "accent" })
            EXPECT_TRUE (p.contains (name) && p[name].is_string()) << code << " " << name;

        EXPECT_TRUE (p["category"].is_object() && p["category"]["key"].is_string() && p["category"]["name"].is_string()) << code;
        EXPECT_EQ (p.value ("accent", "").size(), 7u) << code;
        EXPECT_EQ (p.value ("image", "").rfind (server.origin() + "/pictures/", 0), 0u) << code;
        EXPECT_EQ (p.value ("url", "").rfind (server.origin() + "/", 0), 0u) << code;

        // every picture is served, in the format its name says
        const auto address = p.value ("image", "");
        const auto picture = server.get (address.substr (server.origin().size()));
        const auto format = std::find_if (std::begin (pictureFormats), std::end (pictureFormats), [&] (const PictureFormat& f)
                                          { return address.size() > f.extension.size() && address.compare (address.size() - f.extension.size(), f.extension.size(), f.extension) == 0; });
        ASSERT_NE (format, std::end (pictureFormats)) << address;
        formats.insert (format->contentType);
        EXPECT_EQ (picture.status, 200) << code;
        EXPECT_EQ (picture.body.substr (0, format->signature.size()), format->signature) << code;
        EXPECT_EQ (picture.header ("Content-Type"), format->contentType) << code;

        if (! p.contains ("release"))
            continue;

        // the file entry is exactly the file that is served
        const auto& r = p["release"];
        EXPECT_TRUE (r["version"].is_string() && r["date"].is_string() && r["published"].is_boolean() && r["notes"].is_array()) << code;
        const auto download = server.post (api + "download", Json { { "product", code }, { "platform", "windows" } }, token);
        ASSERT_EQ (download.status, 200) << code;
        EXPECT_EQ (download.json["name"], r["file"]["name"]);
        EXPECT_EQ (download.json["sha256"], r["file"]["sha256"]);
        EXPECT_EQ (download.json["size"], r["file"]["size"]);
        EXPECT_EQ (download.json["version"], r["version"]);
        const auto file = server.get (download.json.value ("url", "").substr (server.origin().size()));
        ASSERT_EQ (file.status, 200) << code;
        EXPECT_EQ ((std::int64_t) file.body.size(), r["file"].value ("size", (std::int64_t) -1)) << code;
        EXPECT_EQ (sha256Hex (file.body), r["file"].value ("sha256", "")) << code;
    }

    EXPECT_EQ (types, (std::set<std::string> { "plugin", "app" }));
    EXPECT_EQ (formats, (std::set<std::string> { "image/png", "image/jpeg", "image/gif" })) << "the pictures come in each format the program reads";

    const auto* comingSoon = product (catalog, "meridian-eq");
    ASSERT_NE (comingSoon, nullptr);
    EXPECT_EQ ((*comingSoon)["status"], "coming-soon");
    EXPECT_FALSE (comingSoon->contains ("release"));

    const auto* macOnly = product (catalog, "harbor-tuner");
    ASSERT_NE (macOnly, nullptr);
    EXPECT_FALSE (macOnly->contains ("release")) << "no release for this system";

    EXPECT_EQ (catalog["dorva"], (Json { { "version", "1.0.0.4" }, { "code", "orlvane-audio-manager" } }));
    EXPECT_EQ (catalog["links"], (Json { { "account", server.origin() + "/account" }, { "support", server.origin() + "/support" } }));

    for (const auto* page : { "/account", "/support", "/products/aurora-reverb", "/" })
    {
        const auto html = server.get (page);
        EXPECT_EQ (html.status, 200) << page;
        EXPECT_NE (html.header ("Content-Type").find ("text/html"), std::string::npos) << page;
    }

    EXPECT_EQ (server.get ("/products/quarry-lab").status, 404) << "no public page for the staff-only product";

    // another system sees its own releases
    const auto mac = server.get (api + "catalog?platform=macos&lang=en", token);
    ASSERT_NE (product (mac.json, "harbor-tuner"), nullptr);
    EXPECT_EQ ((*product (mac.json, "harbor-tuner"))["release"]["version"], "1.2.0");
    EXPECT_FALSE (product (mac.json, "ember-drive")->contains ("release"));
}

TEST_F (VendorServerTest, StaffSeeTheHiddenProductAndItsUnpublishedRelease)
{
    const auto token = signIn (staff);
    const auto catalog = server.get (api + "catalog?platform=windows&lang=en", token).json;
    ASSERT_TRUE (catalog["products"].is_array());
    EXPECT_EQ (catalog["products"].size(), definedProducts().first);
    const auto* hidden = product (catalog, "quarry-lab");
    ASSERT_NE (hidden, nullptr);
    EXPECT_EQ ((*hidden)["status"], "hidden");
    EXPECT_EQ ((*hidden)["release"]["published"], false);
    EXPECT_EQ (server.post (api + "download", Json { { "product", "quarry-lab" }, { "platform", "windows" } }, token).status, 200);
}

TEST_F (VendorServerTest, TextsInTheRequestedLanguage)
{
    const auto token = signIn (customer);
    const auto english = server.get (api + "catalog?platform=windows&lang=en", token).json;
    const auto polish = server.get (api + "catalog?platform=windows&lang=pl", token).json;
    const auto unknown = server.get (api + "catalog?platform=windows&lang=de", token).json;

    const auto* en = product (english, "aurora-reverb");
    const auto* pl = product (polish, "aurora-reverb");
    ASSERT_TRUE (en != nullptr && pl != nullptr);
    EXPECT_EQ ((*en)["kind"], "Algorithmic reverb");
    EXPECT_EQ ((*pl)["kind"], "Pogłos algorytmiczny");
    EXPECT_EQ ((*pl)["category"]["name"], "Pogłos");
    EXPECT_EQ ((*pl)["release"]["notes"][0], "Nowy tryb shimmer.");
    EXPECT_EQ ((*pl)["name"], "Aurora Reverb") << "a name without translation stays";
    EXPECT_EQ (unknown, english) << "other languages get English";
}

TEST_F (VendorServerTest, RecordsTheInstalledVersionsItIsSent)
{
    const auto token = signIn (customer, 'a');
    const auto path = api + "catalog?platform=windows&lang=en&installed%5Baurora-reverb%5D=2.0.0&installed[ember-drive]=1.4.2&installed%5BBAD%5D=1.0&installed%5Bvela-synth%5D=1%200";
    ASSERT_EQ (server.get (path, token).status, 200);

    const auto state = server.get (api + "test/state").json;
    const auto installed = state["accounts"][customer]["installed"][machineId ('a')];
    ASSERT_TRUE (installed.is_object()) << state.dump();
    EXPECT_EQ (installed.size(), 2u) << "entries with a bad code or version are ignored";
    EXPECT_EQ (installed["aurora-reverb"]["version"], "2.0.0");
    EXPECT_EQ (installed["ember-drive"]["version"], "1.4.2");

    // the next report replaces the previous one
    ASSERT_EQ (server.get (api + "catalog?platform=windows&installed%5Baurora-reverb%5D=2.1.0", token).status, 200);
    const auto next = server.get (api + "test/state").json["accounts"][customer]["installed"][machineId ('a')];
    EXPECT_EQ (next, (Json { { "aurora-reverb", { { "version", "2.1.0" }, { "seen_at", next["aurora-reverb"]["seen_at"] } } } }));
}

TEST_F (VendorServerTest, DownloadsAreSignedWithTheBuildsReleaseKey)
{
    const auto token = signIn (customer);
    const auto answer = server.post (api + "download", Json { { "product", "tidal-delay" }, { "platform", "windows" } }, token);
    ASSERT_EQ (answer.status, 200) << answer.body;
    const auto& d = answer.json;

    std::vector<std::string> members;

    for (const auto& [name, value] : d.items())
        members.push_back (name);

    EXPECT_EQ (members, (std::vector<std::string> { "url", "sha256", "size", "version", "signature", "signature_kid", "name", "product", "platform" }));
    EXPECT_EQ (d["product"], "tidal-delay");
    EXPECT_EQ (d["platform"], "windows");
    EXPECT_EQ (d["signature_kid"], 1);
    EXPECT_EQ (d["name"], "Tidal Delay 3.0.1 Setup (x64).exe");
    // a file name with blanks still makes an address without blanks; the server signs the address
    EXPECT_EQ (d.value ("url", "").rfind (server.origin() + "/files/Tidal%20Delay%203.0.1%20Setup%20%28x64%29.exe?expires=", 0), 0u) << d["url"];
    EXPECT_EQ (d.value ("url", "").find (' '), std::string::npos);

    const auto signature = d.value ("signature", "");
    EXPECT_EQ (signature.find_first_not_of ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);

    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key than the demo folder's";

    std::array<std::uint8_t, 32> buildKey {};
    std::copy (std::begin (dorva::buildconfig::releaseKeyTable[0].publicKey), std::end (dorva::buildconfig::releaseKeyTable[0].publicKey), buildKey.begin());
    ReleaseFields fields { "tidal-delay", "windows", d.value ("version", ""), d.value ("sha256", ""), d.value ("size", (std::int64_t) 0) };
    EXPECT_TRUE (verifyRelease (buildKey, fields, signature));

    fields.productCode = "ember-drive";
    EXPECT_FALSE (verifyRelease (buildKey, fields, signature)) << "the signature covers the product";

    struct Refusal
    {
        const char* product;
        int status;
        const char* error;
    };

    for (const auto& r : { Refusal { "no-such-product", 404, "unknown_product" },
                           Refusal { "quarry-lab", 404, "unknown_product" },
                           Refusal { "meridian-eq", 409, "not_available" },
                           Refusal { "harbor-tuner", 404, "not_available" } })
    {
        const auto refused = server.post (api + "download", Json { { "product", r.product }, { "platform", "windows" } }, token);
        EXPECT_EQ (refused.status, r.status) << r.product;
        EXPECT_EQ (refused.error(), r.error) << r.product;
        EXPECT_FALSE (refused.json.value ("message", "").empty()) << r.product;
    }

    // the program's own installer is downloadable by its code
    const auto manager = server.post (api + "download", Json { { "product", "orlvane-audio-manager" }, { "platform", "windows" } }, token);
    ASSERT_EQ (manager.status, 200);
    EXPECT_EQ (manager.json["version"], "1.0.0.4");
    EXPECT_TRUE (verifyRelease (buildKey, { "orlvane-audio-manager", "windows", "1.0.0.4", manager.json.value ("sha256", ""), manager.json.value ("size", (std::int64_t) 0) }, manager.json.value ("signature", "")));

    EXPECT_EQ (server.get ("/files/not-in-the-catalogue.exe").status, 404);
    EXPECT_EQ (server.get ("/files/..%2Fcatalog.json").status, 404);
    EXPECT_EQ (server.get ("/pictures/..%2Fcatalog.json").status, 404);
}

/** The path and the query members of a download address of the server. */
struct FileAddress
{
    std::string path, expires, signature;

    explicit FileAddress (const std::string& url, const std::string& origin)
    {
        const auto question = url.find ('?');
        path = url.substr (origin.size(), question - origin.size());

        for (const auto& [name, target] : { std::pair<const char*, std::string*> { "expires=", &expires }, { "signature=", &signature } })
        {
            const auto start = url.find (name, question);

            if (start != std::string::npos)
                *target = url.substr (start + std::strlen (name), url.find ('&', start) - start - std::strlen (name));
        }
    }

    std::string with (const std::string& e, const std::string& s) const { return path + "?expires=" + e + "&signature=" + s; }
};

TEST_F (VendorServerTest, InstallerFilesOnlyThroughTheAddressesTheServerSigns)
{
    const auto customerToken = signIn (customer);
    const auto staffToken = signIn (staff, 'b');
    const auto downloadOf = [&] (const char* product, const std::string& token)
    {
        const auto answer = server.post (api + "download", Json { { "product", product }, { "platform", "windows" } }, token);
        EXPECT_EQ (answer.status, 200) << product << " " << answer.body;
        return answer.json;
    };

    // the staff-only product's unpublished release, and an ordinary one
    const auto hidden = downloadOf ("quarry-lab", staffToken);
    const auto ordinary = downloadOf ("tidal-delay", customerToken);
    const auto sizeOf = [] (const Json& d)
    { return (std::size_t) d.value ("size", (std::int64_t) 0); };

    for (const auto* d : { &hidden, &ordinary })
    {
        SCOPED_TRACE (d->value ("name", ""));
        const FileAddress address (d->value ("url", ""), server.origin());
        EXPECT_EQ (server.get (address.path).status, 403) << "the file's plain address serves it to anyone";
        const auto now = (long long) std::time (nullptr);
        EXPECT_NEAR (std::atoll (address.expires.c_str()), now + 15 * 60, 60) << "valid for 15 minutes";
        ASSERT_EQ (address.signature.size(), 43u) << "a SHA-256 HMAC, unpadded Base64url";

        const auto file = server.get (address.with (address.expires, address.signature));
        ASSERT_EQ (file.status, 200);
        EXPECT_EQ (file.body.size(), sizeOf (*d));
        EXPECT_EQ (sha256Hex (file.body), d->value ("sha256", ""));

        // nobody who was not given the address gets the file
        auto flipped = address.signature;
        flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
        const auto later = std::to_string (std::atoll (address.expires.c_str()) + 3600);
        const FileAddress other (ordinary.value ("url", "") == d->value ("url", "") ? hidden.value ("url", "") : ordinary.value ("url", ""), server.origin());

        for (const auto& refused : { address.path + "?expires=" + address.expires,
                                     address.path + "?signature=" + address.signature,
                                     address.with (address.expires, flipped),
                                     address.with (later, address.signature),
                                     address.with (address.expires, address.signature.substr (0, 42)),
                                     address.with ("", address.signature),
                                     address.with ("+" + address.expires, address.signature),
                                     other.path + "?expires=" + address.expires + "&signature=" + address.signature })
        {
            const auto answer = server.get (refused);
            EXPECT_EQ (answer.status, 403) << refused;
            EXPECT_NE (answer.body.size(), sizeOf (*d)) << refused;
        }
    }

    // a restart makes a new key: the addresses handed out before it end
    ASSERT_EQ (server.stop(), 0);
    ASSERT_TRUE (server.start (data)) << server.output();
    const FileAddress before (ordinary.value ("url", ""), server.origin());
    EXPECT_EQ (server.get (before.with (before.expires, before.signature)).status, 403);
    const FileAddress after (downloadOf ("tidal-delay", customerToken).value ("url", ""), server.origin());
    EXPECT_EQ (server.get (after.with (after.expires, after.signature)).status, 200);
}

TEST (VendorServerProgram, DownloadAddressesExpire)
{
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";
    ServerProcess server;
    ASSERT_TRUE (server.start (data, { "--demo", "--download-lifetime", "2" })) << server.output();
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
    const auto token = server.post (api + "sign-in", Json { { "email", customer }, { "code", latestCode (data, customer) }, { "machine", machineId ('a') } }).json.value ("session", "");
    const auto answer = server.post (api + "download", Json { { "product", "aurora-reverb" }, { "platform", "windows" } }, token);
    ASSERT_EQ (answer.status, 200) << answer.body;
    const FileAddress address (answer.json.value ("url", ""), server.origin());
    const auto expires = std::atoll (address.expires.c_str());
    EXPECT_NEAR (expires, (long long) std::time (nullptr) + 2, 1);

    while ((long long) std::time (nullptr) <= expires)
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

    const auto expired = server.get (address.with (address.expires, address.signature));
    EXPECT_EQ (expired.status, 403);
    EXPECT_NE (expired.body.find ("expired"), std::string::npos) << expired.body;
    EXPECT_EQ (server.stop(), 0);
}

TEST_F (VendorServerTest, UnknownEndpointsAndMethods)
{
    const auto unknown = server.get (api + "nothing-here");
    EXPECT_EQ (unknown.status, 404);
    EXPECT_EQ (unknown.error(), "not_found");

    for (const auto& [method, endpoint] : std::vector<std::pair<std::string, std::string>> { { "GET", "code" }, { "GET", "sign-in" }, { "POST", "catalog" }, { "PUT", "account" }, { "DELETE", "sign-out" }, { "GET", "download" } })
    {
        const auto answer = server.send (method, api + endpoint, "{}");
        EXPECT_EQ (answer.status, 405) << method << " " << endpoint;
        EXPECT_EQ (answer.error(), "method_not_allowed") << method << " " << endpoint;
    }
}

TEST_F (VendorServerTest, TestModeProvokesTheAnswersClientsMustClassify)
{
    struct Case
    {
        std::string path;
        int status;
        std::string body; // exact, when not empty
    };

    const Case cases[] = {
        { "test/empty-204", 204, "" },
        { "test/redirect-302", 302, R"({"error":"moved","message":"This address has moved."})" },
        { "test/error-500", 500, R"({"message":"The server could not answer."})" },
        { "test/array", 200, R"(["not","an","object"])" },
        { "test/status?status=401&error=invalid_session", 401, R"({"error":"invalid_session"})" },
        { "test/status?status=400&error=invalid_request&message=Bad%20e-mail&reason=email", 400, R"({"error":"invalid_request","message":"Bad e-mail","reason":"email"})" },
        { "test/html-502", 502, "" },
        { "test/nested?depth=3", 200, R"({"products":[[[]]]})" },
        { "test/large?bytes=20", 200, R"({"padding":"xxxxxx"})" },
        { "test/large?bytes=20&chunked=1", 200, R"({"padding":"xxxxxx"})" },
    };

    for (const auto& c : cases)
    {
        for (const auto* method : { "GET", "POST" })
        {
            const auto answer = server.send (method, api + c.path, "{}");
            EXPECT_EQ (answer.status, c.status) << method << " " << c.path;

            if (! c.body.empty())
            {
                EXPECT_EQ (answer.body, c.body) << method << " " << c.path;
            }
        }
    }

    EXPECT_TRUE (server.get (api + "test/empty-204").body.empty());
    EXPECT_EQ (server.get (api + "test/large?bytes=70000&chunked=1").body.size(), 70000u);
    EXPECT_EQ (server.get (api + "test/state").json["streamed_bytes"], 70000);
    EXPECT_EQ (server.get (api + "test/redirect-302").header ("Location"), server.origin() + "/");

    // a large catalogue: as many products as asked for, each with a code of its own, the demo's
    // first among them as they are
    const auto plain = server.get (api + "test/repeated?products=1");
    const auto repeated = server.get (api + "test/repeated?products=25");
    ASSERT_EQ (repeated.status, 200);
    ASSERT_EQ (repeated.json["products"].size(), 25u);
    EXPECT_EQ (repeated.json["products"][0], plain.json["products"][0]);
    std::set<std::string> codes;

    for (const auto& product : repeated.json["products"])
        codes.insert (product.value ("code", std::string()));

    EXPECT_EQ (codes.size(), 25u);

    // a dropped connection gives no answer at all, and the server carries on
    auto dropped = server.client()->Get (api + "test/drop");
    EXPECT_FALSE (dropped);
    EXPECT_EQ (server.get (api + "test/array").status, 200);

    const auto started = std::chrono::steady_clock::now();
    const auto slow = server.get (api + "test/slow?ms=400");
    EXPECT_EQ (slow.status, 200);
    EXPECT_GE (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (400));

    // echo shows exactly the headers that arrived
    const auto withToken = server.get (api + "test/echo?x=1", "oam_abc", { { "X-Dorva-Version", "1.0.0.4" }, { "Accept", "application/json" } });
    EXPECT_EQ (withToken.json["headers"]["Authorization"], "Bearer oam_abc");
    EXPECT_EQ (withToken.json["headers"]["X-Dorva-Version"], "1.0.0.4");
    EXPECT_EQ (withToken.json["query"], (Json { { "x", "1" } }));
    const auto withoutToken = server.post (api + "test/echo", std::string (R"({"a":1})"));
    EXPECT_FALSE (withoutToken.json["headers"].contains ("Authorization"));
    EXPECT_EQ (withoutToken.json["body"], R"({"a":1})");
    EXPECT_EQ (withoutToken.json["method"], "POST");
}

TEST_F (VendorServerTest, TestModeServesDownloadsThatGoWrong)
{
    // a redirect to a path here, or to any address
    EXPECT_EQ (server.get (api + "test/redirect-302?location=/files/x.exe").header ("Location"), server.origin() + "/files/x.exe");
    EXPECT_EQ (server.get (api + "test/redirect-302?location=http%3A%2F%2Flocalhost%2Fx.exe").header ("Location"), "http://localhost/x.exe");

    const auto fetch = [&] (const std::string& path, std::size_t stopAfter, std::size_t& received, httplib::Headers& headers)
    {
        received = 0;
        auto client = server.client();
        return client->Get (
            path, [&] (const httplib::Response& response)
            {
                                headers = response.headers;
                                return true; },
            [&] (const char*, std::size_t n)
            {
                                received += n;
                                return received < stopAfter; });
    };

    std::size_t received = 0;
    httplib::Headers headers;

    // the whole announced body, or a part of it and then no more
    EXPECT_TRUE (fetch (api + "test/cut?length=100000", SIZE_MAX, received, headers));
    EXPECT_EQ (received, 100000u);
    EXPECT_EQ (headers.find ("Content-Length")->second, "100000");
    EXPECT_FALSE (fetch (api + "test/cut?length=100000&bytes=40000", SIZE_MAX, received, headers)) << "a cut body is no answer";
    EXPECT_EQ (received, 40000u);
    EXPECT_EQ (headers.find ("Content-Length")->second, "100000");

    // a body without a length, as long as asked for, or until the client has had enough
    EXPECT_TRUE (fetch (api + "test/oversize?bytes=300000&ms=0", SIZE_MAX, received, headers));
    EXPECT_EQ (received, 300000u);
    EXPECT_EQ (headers.count ("Content-Length"), 0u);
    EXPECT_FALSE (fetch (api + "test/oversize?ms=1", 200000, received, headers));
    EXPECT_GE (received, 200000u);
    EXPECT_LT (received, 1u << 30);

    // and the server carries on
    EXPECT_EQ (server.get (api + "test/array").status, 200);
}

TEST_F (VendorServerTest, TestModeOverridesARealEndpoint)
{
    const auto token = signIn (customer);
    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "catalog" }, { "answer", "empty-204" }, { "times", 2 } }).status, 200);
    EXPECT_EQ (server.get (api + "catalog?platform=windows", token).status, 204);
    EXPECT_EQ (server.get (api + "catalog?platform=windows", token).status, 204);
    EXPECT_EQ (server.get (api + "catalog?platform=windows", token).status, 200) << "an override ends after its count";

    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "account" }, { "answer", "status" }, { "status", 401 }, { "body", { { "error", "invalid_session" } } }, { "times", 0 } }).status, 200);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (server.get (api + "account", token).body, R"({"error":"invalid_session"})");

    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "download" }, { "answer", "slow" }, { "ms", 50 } }).status, 200);
    EXPECT_EQ (server.post (api + "download", Json { { "product", "vela-synth" }, { "platform", "windows" } }, token).status, 200) << "a slow answer is still the real one";

    // either spelling ends every override
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>> { { "DELETE", "test/override" }, { "POST", "test/clear-overrides" } })
    {
        ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "account" }, { "answer", "error-500" }, { "times", 0 } }).status, 200);
        ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "catalog" }, { "answer", "empty-204" }, { "times", 0 } }).status, 200);
        ASSERT_EQ (server.send (method, api + path, "{}").status, 200) << method << " " << path;
        EXPECT_EQ (server.get (api + "account", token).status, 200) << method << " " << path;
        EXPECT_EQ (server.get (api + "catalog?platform=windows", token).status, 200) << method << " " << path;
        EXPECT_EQ (server.get (api + "test/state").json["overrides"], Json::object()) << method << " " << path;
    }

    EXPECT_EQ (server.post (api + "test/override", Json { { "endpoint", "catalog" } }).error(), "invalid_request");
}

TEST_F (VendorServerTest, TestModeCountsThePictureRequestsAndOverridesThem)
{
    const auto counts = [&]
    { return server.get (api + "test/state").json["picture_requests"]; };
    EXPECT_EQ (counts(), Json::object());

    EXPECT_EQ (server.get ("/pictures/aurora-reverb.png").status, 200);
    EXPECT_EQ (server.get ("/pictures/aurora-reverb.png?again").status, 200);
    EXPECT_EQ (server.get ("/pictures/no-such-picture.png").status, 404);
    EXPECT_EQ (counts(), (Json { { "aurora-reverb.png", 2 }, { "no-such-picture.png", 1 } }));

    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "pictures/tidal-delay.jpg" }, { "answer", "status" }, { "status", 503 } }).status, 200);
    EXPECT_EQ (server.get ("/pictures/tidal-delay.jpg").status, 503);
    EXPECT_EQ (server.get ("/pictures/tidal-delay.jpg").status, 200) << "an override ends after its count";
    EXPECT_EQ (server.get ("/pictures/aurora-reverb.png").status, 200) << "and holds for its picture only";

    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "pictures/loom-studio.gif" }, { "answer", "slow" }, { "ms", 300 } }).status, 200);
    const auto started = std::chrono::steady_clock::now();
    const auto slow = server.get ("/pictures/loom-studio.gif");
    EXPECT_GE (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (300));
    EXPECT_EQ (slow.status, 200);
    EXPECT_EQ (slow.body.substr (0, 6), "GIF89a") << "a slow answer is still the picture";
    EXPECT_EQ (counts()["tidal-delay.jpg"], 2);
    EXPECT_EQ (counts()["loom-studio.gif"], 1);

    // a picture whose connection drops half-way: no whole answer reaches the client, then the
    // picture is whole again
    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "pictures/vela-synth.png" }, { "answer", "half" } }).status, 200);
    const auto cut = server.get ("/pictures/vela-synth.png");
    EXPECT_NE (cut.status, 200) << cut.body.size() << " bytes";
    const auto whole = server.get ("/pictures/vela-synth.png");
    EXPECT_EQ (whole.status, 200);
    EXPECT_EQ (whole.body.substr (1, 3), "PNG");
    EXPECT_EQ (counts()["vela-synth.png"], 2);
}

TEST_F (VendorServerTest, TestModeTricklesAFileOrOverridesItsAnswer)
{
    const auto token = signIn (customer);
    const auto download = server.post (api + "download", Json { { "product", "tidal-delay" }, { "platform", "windows" } }, token);
    ASSERT_EQ (download.status, 200) << download.body;
    // the signed address the answer gives, without its origin
    const auto path = download.json.value ("url", "").substr (server.origin().size());
    const auto plain = server.get (path);
    ASSERT_EQ (plain.status, 200);
    ASSERT_GT (plain.body.size(), (size_t) 3 * 32768) << "several pieces";

    // 32 KiB pieces with a pause before each: a client sees its progress grow over time
    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "files/Tidal Delay 3.0.1 Setup (x64).exe" }, { "answer", "trickle" }, { "ms", 60 } }).status, 200);
    const auto pieces = (plain.body.size() + 32767) / 32768;
    const auto started = std::chrono::steady_clock::now();
    const auto trickled = server.get (path);
    EXPECT_GE (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (60 * (long) pieces));
    EXPECT_EQ (trickled.status, 200);
    EXPECT_EQ (trickled.body, plain.body) << "the same bytes";

    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ (server.get (path).body, plain.body);
    EXPECT_LT (std::chrono::steady_clock::now() - again, std::chrono::milliseconds (60 * (long) pieces)) << "the override ended after its count";

    ASSERT_EQ (server.post (api + "test/override", Json { { "endpoint", "files/Tidal Delay 3.0.1 Setup (x64).exe" }, { "answer", "status" }, { "status", 503 } }).status, 200);
    EXPECT_EQ (server.get (path).status, 503);
    EXPECT_EQ (server.get (path).status, 200);
}

TEST (VendorServerProgram, TestModeOnlyWithItsSwitch)
{
    TemporaryFolder folder;
    ServerProcess server;
    ASSERT_TRUE (server.start (folder.path() + "/data", { "--demo" })) << server.output();

    for (const auto* path : { "test/empty-204", "test/echo", "test/state", "test/override" })
        EXPECT_EQ (server.get (api + path).error(), "not_found") << path;

    EXPECT_EQ (server.output().find ("TEST MODE"), std::string::npos);
    EXPECT_EQ (server.stop(), 0);
}

TEST (VendorServerProgram, TestModeListensOnLoopbackAddressesOnly)
{
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";
    std::string output;

    // refused before anything is made or bound
    for (const auto& addresses : std::vector<std::vector<std::string>> { { "0.0.0.0" }, { "::" }, { "192.168.1.10" }, { "10.0.0.1" }, { "128.0.0.1" }, { "::ffff:10.0.0.1" }, { "example.com" }, { "localhost.example.com" }, { "127.0.0.1", "0.0.0.0" }, { "::1", "" } })
    {
        std::vector<std::string> arguments { "--data", data, "--demo", "--test-mode", "--port", "0" };

        for (const auto& a : addresses)
            arguments.insert (arguments.end(), { "--listen", a });

        EXPECT_EQ (ServerProcess::runToEnd (arguments, output), 2) << addresses.back() << ": " << output;
        EXPECT_NE (output.find ("--test-mode listens on loopback addresses only"), std::string::npos) << output;
        EXPECT_FALSE (std::filesystem::exists (data)) << addresses.back();
    }

    // loopback addresses serve the test mode; any address serves without it
    for (const auto& arguments : std::vector<std::vector<std::string>> { { "--test-mode", "--listen", "127.0.0.1" }, { "--test-mode", "--listen", "localhost" }, { "--test-mode", "--listen", "127.0.0.1", "--listen", "127.4.5.6" }, { "--listen", "0.0.0.0" } })
    {
        ServerProcess server;
        std::vector<std::string> all { "--demo" };
        all.insert (all.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE (server.start (data, all)) << arguments.back() << ": " << server.output();
        EXPECT_EQ (server.get (api + "account").error(), "invalid_session") << arguments.back();
        EXPECT_EQ (server.stop(), 0);
    }
}

TEST (VendorServerProgram, AStopDoesNotWaitForAnIdleKeptAliveConnection)
{
    TemporaryFolder folder;
    ServerProcess server;
    ASSERT_TRUE (server.start (folder.path() + "/data")) << server.output();

    // a client that keeps its connection open, as WinINet does for about a minute
    auto client = server.client();
    client->set_keep_alive (true);
    const auto answer = client->Get (api + "test/state");
    ASSERT_TRUE (answer) << httplib::to_string (answer.error());
    EXPECT_EQ (answer->status, 200);

    // the server keeps an idle connection for longer than that minute, so an orderly stop would
    // wait that long for it. Its worker checks for a stop between requests: the stop is sent once
    // that worker has surely gone back to waiting on the connection (on a loaded machine it was
    // sometimes still on its way, and saw the stop instead)
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_EQ (server.stop(), 0);
    EXPECT_NE (server.output().find ("idle connections dropped"), std::string::npos) << server.output();
}

TEST (VendorServerProgram, BadDataFoldersAreReportedAndKept)
{
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";
    std::string output;

    EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--port", "0" }, output), 1);
    EXPECT_NE (output.find ("does not exist"), std::string::npos) << output;

    EXPECT_EQ (ServerProcess::runToEnd ({ "--port", "0" }, output), 2);
    EXPECT_NE (output.find ("--data is required"), std::string::npos) << output;
    EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--port", "70000" }, output), 2);
    EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--origin", "http://localhost" }, output), 2);
    EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--bogus" }, output), 2);
    // the demo's releases are signed with the key named, and a missing one stops the start
    EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--demo", "--port", "0", "--release-key", folder.path() + "/missing-key.pem" }, output), 1);
    EXPECT_NE (output.find ("missing-key.pem"), std::string::npos) << output;
    EXPECT_FALSE (std::filesystem::exists (data + "/catalog.json")) << "nothing made without the key";

    // make the demo folder once, then break it in several ways
    {
        ServerProcess server;
        ASSERT_TRUE (server.start (data, { "--demo" })) << server.output();
        ASSERT_EQ (server.stop(), 0);
    }

    std::ifstream in (data + "/catalog.json");
    const std::string catalog ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto write = [&] (const std::string& name, const std::string& text)
    { std::ofstream (data + "/" + name, std::ios::trunc) << text; };

    struct Breakage
    {
        std::string file, content, complaint;
    };

    const Breakage breakages[] = {
        { "catalog.json", "{ not json", "not a JSON object" },
        { "catalog.json", std::string (catalog).replace (catalog.find ("EmberDrive-1.4.2-Setup.exe"), 26, "Missing-1.0-Setup.exe"), "Missing-1.0-Setup.exe is missing" },
        { "catalog.json", std::string (catalog).replace (catalog.find ("\"ember-drive\""), 13, "\"aurora-reverb\""), "aurora-reverb is used twice" },
        { "catalog.json", std::string (catalog).replace (catalog.find ("\"signing_key_id\": 1"), 19, "\"signing_key_id\": 2"), "release-2.pem" },
        { "accounts.json", "{\"accounts\": [{\"email\": \"nobody\"}]}", "not an e-mail address" },
    };

    for (const auto& b : breakages)
    {
        std::ifstream original (data + "/" + b.file);
        const std::string kept ((std::istreambuf_iterator<char> (original)), std::istreambuf_iterator<char>());
        write (b.file, b.content);
        EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--port", "0" }, output), 1) << b.complaint;
        EXPECT_NE (output.find (b.complaint), std::string::npos) << output;
        write (b.file, kept);
    }

    // a damaged state file is put aside and the server starts without sessions
    write ("state.json", "{ damaged");
    ServerProcess server;
    ASSERT_TRUE (server.start (data, {})) << server.output();
    EXPECT_NE (server.output().find ("was damaged"), std::string::npos);
    EXPECT_EQ (server.stop(), 0);
}

TEST (VendorServerProgram, CertificateServesLocalhostAndTheLoopbackAddress)
{
    TemporaryFolder folder;
    ServerProcess server;
    ASSERT_TRUE (server.start (folder.path() + "/data", { "--demo" })) << server.output();

    for (const auto* host : { "localhost", "127.0.0.1" })
    {
        auto answer = server.client (host)->Get ("/account");
        ASSERT_TRUE (answer) << host << ": " << httplib::to_string (answer.error());
        EXPECT_EQ (answer->status, 200) << host;
    }

    // a client that does not know the development CA refuses the server
    httplib::SSLClient stranger ("localhost", server.port());
    stranger.enable_server_certificate_verification (true); // the system's roots only
#ifdef _WIN32
    // Windows' system roots are the user's Root store, which trusts the development CA while the
    // Windows tests run: only the server's own certificate instead, which is no CA
    const auto serverCertificate = std::filesystem::path (caCertificatePath()).replace_filename ("server.pem").string();
    stranger.set_ca_cert_path (serverCertificate.c_str());
#endif
    EXPECT_FALSE (stranger.Get ("/account"));
}
TEST (VendorServerProgram, PagesCarrySecurityHeadersAndAreNeverCompressed)
{
    TemporaryFolder folder;
    ServerProcess server;
    ASSERT_TRUE (server.start (folder.path() + "/data", { "--demo" })) << server.output();

    // pages, an error page made by the server and one by the HTTP library's own routing
    for (const auto* path : { "/", "/account", "/products/aurora-reverb", "/products/nothing", "/files/nothing.exe", "/no/such/page" })
    {
        SCOPED_TRACE (path);
        auto c = server.client();
        c->set_decompress (false);
        const auto page = c->Get (path, { { "Accept-Encoding", "gzip, deflate, br" } });
        ASSERT_TRUE (page);
        EXPECT_EQ (page->get_header_value ("Content-Type"), "text/html; charset=utf-8");
        EXPECT_FALSE (page->has_header ("Content-Encoding")) << page->get_header_value ("Content-Encoding");
        EXPECT_EQ (page->body.rfind ("<!DOCTYPE html>", 0), 0u) << "sent as it is";
        EXPECT_EQ (page->get_header_value ("Strict-Transport-Security"), "max-age=31536000");
        EXPECT_EQ (page->get_header_value ("X-Content-Type-Options"), "nosniff");
        EXPECT_EQ (page->get_header_value ("X-Frame-Options"), "DENY");
        EXPECT_EQ (page->get_header_value ("Referrer-Policy"), "no-referrer");
        const auto policy = page->get_header_value ("Content-Security-Policy");
        EXPECT_NE (policy.find ("default-src 'none'"), std::string::npos) << policy;
        EXPECT_NE (policy.find ("frame-ancestors 'none'"), std::string::npos) << policy;
        EXPECT_EQ (policy.find ("script-src"), std::string::npos) << "pages run no scripts";
    }

    // the API's answers are no pages, but the transport rules hold for them too
    const auto answer = server.get (api + "account");
    EXPECT_EQ (answer.header ("Strict-Transport-Security"), "max-age=31536000");
    EXPECT_EQ (answer.header ("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ (answer.header ("Content-Security-Policy"), "");
    EXPECT_EQ (server.stop(), 0);
}

TEST_F (VendorServerTest, WhatAClientSendsStaysOnItsConsoleLine)
{
    ASSERT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
    auto body = signInBody (customer, latestCode (data, customer));
    body["machine_name"] = "STUDIO\r\n2027-01-04T06:00:00Z signed in: staff@example.com on FORGED\x1b[1A";
    ASSERT_EQ (server.post (api + "sign-in", body).status, 200);

    const auto output = server.output();
    EXPECT_NE (output.find ("signed in: demo@example.com on STUDIO\\r\\n2027-01-04T06:00:00Z signed in: staff@example.com on FORGED\\x1b[1A"), std::string::npos) << output;
    EXPECT_EQ (output.find ("\n2027-01-04T06:00:00Z"), std::string::npos) << output;
    EXPECT_EQ (output.find ('\x1b'), std::string::npos) << output;
}

#ifdef _WIN32
constexpr int noSignal = 0;
void closeSocket (socket_t s) { ::closesocket (s); }
// closing the listener is what ends a blocked accept on Windows
void endListening (socket_t& s)
{
    ::closesocket (s);
    s = INVALID_SOCKET;
}
#else
constexpr int noSignal = MSG_NOSIGNAL;
void closeSocket (socket_t s) { ::close (s); }
void endListening (socket_t& s) { ::shutdown (s, SHUT_RDWR); }
#endif

/** A relay that accepts one message and keeps the whole conversation. */
class FakeSmtpRelay
{
public:
    FakeSmtpRelay()
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
#ifdef _WIN32
        int size = sizeof (sockaddr_in);
#else
        socklen_t size = sizeof (sockaddr_in);
#endif
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::bind (listener, (sockaddr*) &address, size) == 0 && ::listen (listener, 1) == 0
            && ::getsockname (listener, (sockaddr*) &address, &size) == 0)
            port = ntohs (address.sin_port);

        worker = std::thread ([this]
                              { serve(); });
    }

    ~FakeSmtpRelay()
    {
        received();

        if (listener != INVALID_SOCKET)
            closeSocket (listener);
    }

    /** Everything the client sent; ends the relay. */
    const std::string& received()
    {
        if (worker.joinable())
        {
            endListening (listener);
            worker.join();
        }

        return conversation;
    }

    int port = 0;

private:
    void serve()
    {
        const socket_t connection = ::accept (listener, nullptr, nullptr);

        if (connection == INVALID_SOCKET)
            return;

        const auto say = [&] (const std::string& line)
        { (void) ::send (connection, line.data(), (int) line.size(), noSignal); };
        say ("220 fake relay\r\n");
        std::string pending;
        bool inData = false;
        char buffer[4096];

        for (;;)
        {
            const auto n = ::recv (connection, buffer, sizeof (buffer), 0);

            if (n <= 0)
                break;

            pending.append (buffer, (std::size_t) n);
            conversation.append (buffer, (std::size_t) n);

            for (auto end = pending.find ("\r\n"); end != std::string::npos; end = pending.find ("\r\n"))
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 2);

                if (inData)
                {
                    if (line == ".")
                    {
                        inData = false;
                        say ("250 queued\r\n");
                    }
                }
                else if (line.rfind ("EHLO", 0) == 0 || line.rfind ("HELO", 0) == 0)
                    say ("250 fake relay\r\n");
                else if (line == "DATA")
                {
                    inData = true;
                    say ("354 go ahead\r\n");
                }
                else if (line == "QUIT")
                {
                    say ("221 bye\r\n");
                    closeSocket (connection);
                    return;
                }
                else
                    say ("250 OK\r\n");
            }
        }

        closeSocket (connection);
    }

    socket_t listener = INVALID_SOCKET;
    std::string conversation;
    std::thread worker;
};

TEST (VendorServerProgram, CodesGoThroughAConfiguredRelayToo)
{
    FakeSmtpRelay relay;
    ASSERT_GT (relay.port, 0);
    TemporaryFolder folder;
    const auto data = folder.path() + "/data";

    {
        ServerProcess server;
        ASSERT_TRUE (server.start (data, { "--demo", "--smtp", "smtp://127.0.0.1:" + std::to_string (relay.port), "--smtp-from", "Orlvane Audio <codes@example.com>" })) << server.output();
        const auto answer = server.post (api + "code", Json { { "email", customer }, { "lang", "pl" } });
        EXPECT_EQ (answer.status, 200) << answer.body << server.output();
        EXPECT_EQ (server.stop(), 0);
    }

    const auto code = latestCode (data, customer);
    ASSERT_EQ (code.size(), 6u);
    const auto& conversation = relay.received();
    EXPECT_NE (conversation.find ("MAIL FROM:<codes@example.com>"), std::string::npos) << conversation;
    EXPECT_NE (conversation.find ("RCPT TO:<" + customer + ">"), std::string::npos) << conversation;
    EXPECT_NE (conversation.find ("Subject: =?UTF-8?B?"), std::string::npos) << conversation;
    EXPECT_NE (conversation.find ("Twój kod logowania: " + code + "\r\n"), std::string::npos) << conversation;

    // a relay that cannot be reached is reported; the code is still in the outbox
    ServerProcess server;
    ASSERT_TRUE (server.start (data, { "--smtp", "smtp://127.0.0.1:1" })) << server.output();
    const auto failed = server.post (api + "code", Json { { "email", staff } });
    EXPECT_EQ (failed.status, 502);
    EXPECT_EQ (failed.error(), "mail_failed");
    EXPECT_EQ (latestCode (data, staff).size(), 6u);
    EXPECT_EQ (server.stop(), 0);
}
} // namespace
