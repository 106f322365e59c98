// The server with a list of installers as the windows build writes it: the catalogue offers the
// listed files, serves their bytes and signs them so that the program accepts them.

#include "ServerProcess.h"

#include "base/ReleaseSignature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace orlvane::vendor::test;

namespace
{
const std::string api = "/api/dorva/v1/";
const std::string customer = "demo@example.com";
const std::string manager = "orlvane-audio-manager";

struct Installer
{
    std::string product, version, kind, fileName;
    bool test = false;
};

// listed in an order where neither the first nor the last of a product is its newest, with
// versions whose text order is not their age (5.10.0 is newer than 5.9.0)
const Installer demoInstallers[] = {
    { "loom-studio", "5.9.0", "app", "LoomStudio-5.9.0-Setup.exe" },
    { "loom-studio", "5.10.0", "app", "LoomStudio-5.10.0-Setup.exe" },
    { "loom-studio", "5.2.0", "app", "LoomStudio-5.2.0-Setup.exe" },
    { "aurora-reverb", "2.0.0", "plugin", "AuroraReverb-2.0.0-Setup.exe" },
    { "aurora-reverb", "2.1.0", "plugin", "AuroraReverb-2.1.0-Setup.exe" },
    { "tidal-delay", "3.0.1", "plugin", "Tidal Delay 3.0.1 Setup (x64).exe" },
    { manager, "1.0.0.4", "manager", "OrlvaneAudioManager-1.0.0.4-Setup.exe" },
    { manager, "1.0.0.9", "manager", "OrlvaneAudioManager-1.0.0.9-Test-Setup.exe", true },
    { manager, "1.0.0.5", "manager", "OrlvaneAudioManager-1.0.0.5-Setup.exe" },
    { "test-restart-needed", "1.0.0", "plugin", "TestRestartNeeded-1.0.0-Setup.exe", true },
};

std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
}

void writeFile (const std::string& path, const std::string& content)
{
    std::ofstream (path, std::ios::binary | std::ios::trunc) << content;
}

/** Distinct bytes per file, of a size that differs from file to file. */
std::string fakeInstaller (const std::string& fileName, int build = 1)
{
    std::string bytes = "MZ fake installer " + fileName + " build " + std::to_string (build) + "\n";

    for (std::size_t i = 0; bytes.size() < 3000 + fileName.size() * 37 + (std::size_t) build; ++i)
        bytes += (char) ((i * 131 + fileName.size()) & 0xff);

    return bytes;
}

Json entryFor (const Installer& i, const std::string& folder)
{
    return Json { { "target", "sample_" + i.product },
                  { "product", i.product },
                  { "name", i.kind == "manager" ? "Orlvane Audio Manager" : i.product },
                  { "version", i.version },
                  { "platform", "windows" },
                  { "kind", i.kind },
                  { "receipt", i.kind == "manager" ? "" : "hklm" },
                  { "test", i.test },
                  { "self_update", i.kind == "manager" },
                  { "exit_code", i.product == "test-restart-needed" ? 3010 : 0 },
                  { "file_name", i.fileName },
                  { "file", folder + "/" + i.fileName } };
}

/** The demo folder, and the installers of a windows build made up in another folder. */
class ServedInstallers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE (folder.path().empty());
        data = folder.path() + "/data";
        built = folder.path() + "/build";
        list = folder.path() + "/installers.json";
        std::filesystem::create_directories (built);
        Json entries = Json::array();

        for (const auto& i : demoInstallers)
        {
            writeFile (built + "/" + i.fileName, fakeInstaller (i.fileName));
            entries.push_back (entryFor (i, built));
        }

        writeFile (list, Json { { "installers", entries } }.dump (2));
    }

    void TearDown() override
    {
        // a clean exit also means no sanitizer report in the server
        if (server.running())
        {
            EXPECT_EQ (server.stop(), 0) << server.output();
        }
    }

    bool startServer (std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments { "--demo", "--test-mode", "--installers", list };
        arguments.insert (arguments.end(), extra.begin(), extra.end());
        return server.start (data, arguments);
    }

    std::string signIn()
    {
        EXPECT_EQ (server.post (api + "code", Json { { "email", customer } }).status, 200);
        const auto answer = server.post (api + "sign-in", Json { { "email", customer }, { "code", latestCode (data, customer) }, { "machine", machineId ('a') } });
        EXPECT_EQ (answer.status, 200) << answer.body;
        return answer.json.is_object() ? answer.json.value ("session", "") : std::string();
    }

    Json catalog (const std::string& token)
    {
        return server.get (api + "catalog?platform=windows&lang=en", token).json;
    }

    static const Json* product (const Json& catalog, const std::string& code)
    {
        for (const auto& p : catalog["products"])
            if (p["code"] == code)
                return &p;

        return nullptr;
    }

    /** The download of the product, checked against the bytes it must serve and the program's signature check. */
    void expectServed (const std::string& token, const std::string& code, const std::string& version, const std::string& fileName, const std::string& bytes)
    {
        SCOPED_TRACE (code + " " + version);
        const auto d = server.post (api + "download", Json { { "product", code }, { "platform", "windows" } }, token);
        ASSERT_EQ (d.status, 200) << d.body;
        EXPECT_EQ (d.json["version"], version);
        EXPECT_EQ (d.json["name"], fileName);
        EXPECT_EQ (d.json["sha256"], sha256Hex (bytes));
        EXPECT_EQ (d.json["size"], (std::int64_t) bytes.size());

        const auto file = server.get (d.json.value ("url", "").substr (server.origin().size()));
        ASSERT_EQ (file.status, 200);
        EXPECT_TRUE (file.body == bytes) << "the served file is not the installer";

        if (ORLVANE_BUILD_KEY_IS_PROGRAMS)
        {
            EXPECT_TRUE (dorva::checkReleaseSignature (code, "windows", version, d.json.value ("sha256", ""), d.json.value ("size", (std::int64_t) 0), d.json.value ("signature", ""), d.json.value ("signature_kid", 0)));
            EXPECT_FALSE (dorva::checkReleaseSignature (code, "windows", version + "1", d.json.value ("sha256", ""), d.json.value ("size", (std::int64_t) 0), d.json.value ("signature", ""), d.json.value ("signature_kid", 0)))
                << "the signature covers the version";
        }
    }

    Answer offer (const std::string& code, const std::string& version)
    {
        return server.post (api + "test/offer", Json { { "product", code }, { "version", version } });
    }

    std::string builtFile (const std::string& fileName) const { return readFile (built + "/" + fileName); }

    TemporaryFolder folder;
    std::string data, built, list;
    ServerProcess server;
};

TEST_F (ServedInstallers, TheNewestOrdinaryVersionOfEachProductIsItsRelease)
{
    ASSERT_TRUE (startServer()) << server.output();
    const auto token = signIn();
    const auto c = catalog (token);

    struct Offered
    {
        std::string product, version, fileName;
    };

    for (const auto& o : { Offered { "aurora-reverb", "2.1.0", "AuroraReverb-2.1.0-Setup.exe" },
                           Offered { "loom-studio", "5.10.0", "LoomStudio-5.10.0-Setup.exe" },
                           Offered { "tidal-delay", "3.0.1", "Tidal Delay 3.0.1 Setup (x64).exe" } })
    {
        const auto* p = product (c, o.product);
        ASSERT_NE (p, nullptr) << o.product;
        const auto bytes = builtFile (o.fileName);
        EXPECT_EQ ((*p)["release"]["version"], o.version);
        EXPECT_EQ ((*p)["release"]["file"], (Json { { "name", o.fileName }, { "sha256", sha256Hex (bytes) }, { "size", (std::int64_t) bytes.size() } }));
        ASSERT_NO_FATAL_FAILURE (expectServed (token, o.product, o.version, o.fileName, bytes));
    }

    // the texts of the catalogue stay with the version they were written for
    EXPECT_EQ ((*product (c, "aurora-reverb"))["release"]["notes"][0], "New shimmer mode.");
    EXPECT_EQ ((*product (c, "aurora-reverb"))["release"]["date"], "2024-03-12");
    EXPECT_TRUE ((*product (c, "loom-studio"))["release"]["notes"].empty()) << "5.2.0's notes are not 5.10.0's";

    // a product the list does not have keeps the catalogue's own file
    const auto* vela = product (c, "vela-synth");
    ASSERT_NE (vela, nullptr);
    EXPECT_EQ ((*vela)["release"]["file"]["name"], "Vela-1.0.0-Setup.exe");
    ASSERT_NO_FATAL_FAILURE (expectServed (token, "vela-synth", "1.0.0", "Vela-1.0.0-Setup.exe", readFile (data + "/files/Vela-1.0.0-Setup.exe")));

    // the program's own newest installer is offered for the self-update and downloadable by its code
    EXPECT_EQ (c["dorva"], (Json { { "version", "1.0.0.5" }, { "code", manager } }));
    ASSERT_NO_FATAL_FAILURE (expectServed (token, manager, "1.0.0.5", "OrlvaneAudioManager-1.0.0.5-Setup.exe", builtFile ("OrlvaneAudioManager-1.0.0.5-Setup.exe")));

    // test products stay out of the catalogue, the downloads and the files
    EXPECT_EQ (product (c, "test-restart-needed"), nullptr);
    EXPECT_EQ (server.post (api + "download", Json { { "product", "test-restart-needed" }, { "platform", "windows" } }, token).error(), "unknown_product");
    EXPECT_EQ (server.get ("/files/TestRestartNeeded-1.0.0-Setup.exe").status, 404);
    EXPECT_EQ (server.get ("/files/OrlvaneAudioManager-1.0.0.9-Test-Setup.exe").status, 404);
    EXPECT_EQ (offer (manager, "1.0.0.9").error(), "unknown_release");

    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key than the demo folder's, so the signatures were not checked";
}

TEST_F (ServedInstallers, OlderVersionsAreServedAndOfferedWhenATestAsks)
{
    ASSERT_TRUE (startServer()) << server.output();
    const auto token = signIn();

    // an older version's file is served only once it is offered, through the download's address
    EXPECT_EQ (server.get ("/files/LoomStudio-5.9.0-Setup.exe").status, 403);
    ASSERT_EQ (offer ("loom-studio", "5.9.0").status, 200);
    expectServed (token, "loom-studio", "5.9.0", "LoomStudio-5.9.0-Setup.exe", builtFile ("LoomStudio-5.9.0-Setup.exe"));
    ASSERT_EQ (offer ("loom-studio", "").status, 200);

    ASSERT_EQ (offer ("aurora-reverb", "2.0.0").status, 200);
    ASSERT_EQ (offer (manager, "1.0.0.4").status, 200);
    auto c = catalog (token);
    EXPECT_EQ ((*product (c, "aurora-reverb"))["release"]["version"], "2.0.0");
    EXPECT_EQ ((*product (c, "aurora-reverb"))["release"]["file"]["name"], "AuroraReverb-2.0.0-Setup.exe");
    EXPECT_EQ ((*product (c, "loom-studio"))["release"]["version"], "5.10.0") << "only the product asked for changes";
    EXPECT_EQ (c["dorva"]["version"], "1.0.0.4");
    ASSERT_NO_FATAL_FAILURE (expectServed (token, "aurora-reverb", "2.0.0", "AuroraReverb-2.0.0-Setup.exe", builtFile ("AuroraReverb-2.0.0-Setup.exe")));
    ASSERT_NO_FATAL_FAILURE (expectServed (token, manager, "1.0.0.4", "OrlvaneAudioManager-1.0.0.4-Setup.exe", builtFile ("OrlvaneAudioManager-1.0.0.4-Setup.exe")));
    EXPECT_EQ (server.get (api + "test/state").json["offers"], (Json { { "aurora-reverb", "2.0.0" }, { manager, "1.0.0.4" } }));

    struct Refused
    {
        Json body;
        int status;
        const char* error;
    };

    for (const auto& r : { Refused { { { "product", "aurora-reverb" }, { "version", "9.9.9" } }, 404, "unknown_release" },
                           Refused { { { "product", "no-such-product" }, { "version", "1.0.0" } }, 404, "unknown_release" },
                           Refused { { { "version", "2.0.0" } }, 400, "invalid_request" } })
    {
        const auto answer = server.post (api + "test/offer", r.body);
        EXPECT_EQ (answer.status, r.status) << r.body.dump();
        EXPECT_EQ (answer.error(), r.error) << r.body.dump();
    }

    // without a version the newest is offered again; DELETE ends every offer
    ASSERT_EQ (server.post (api + "test/offer", Json { { "product", "aurora-reverb" } }).status, 200);
    c = catalog (token);
    EXPECT_EQ ((*product (c, "aurora-reverb"))["release"]["version"], "2.1.0");
    EXPECT_EQ (c["dorva"]["version"], "1.0.0.4");
    ASSERT_EQ (server.send ("DELETE", api + "test/offer", "").status, 200);
    EXPECT_EQ (catalog (token)["dorva"]["version"], "1.0.0.5");

    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key than the demo folder's, so the signatures were not checked";
}

TEST_F (ServedInstallers, TestProductsOnlyWithTheirSwitch)
{
    ASSERT_TRUE (startServer ({ "--test-products" })) << server.output();
    const auto token = signIn();
    const auto c = catalog (token);

    const auto* p = product (c, "test-restart-needed");
    ASSERT_NE (p, nullptr) << "an ordinary account sees the test products";
    EXPECT_EQ ((*p)["type"], "plugin");
    EXPECT_EQ ((*p)["status"], "");
    EXPECT_EQ ((*p)["category"]["key"], "tests");
    EXPECT_NE ((*p)["summary"].get<std::string>().find ("exit code 3010"), std::string::npos) << (*p)["summary"];
    EXPECT_EQ ((*p)["release"]["version"], "1.0.0");
    const auto picture = server.get ((*p)["image"].get<std::string>().substr (server.origin().size()));
    EXPECT_EQ (picture.status, 200);
    EXPECT_EQ (picture.body.substr (0, 4), "\x89PNG");
    ASSERT_NO_FATAL_FAILURE (expectServed (token, "test-restart-needed", "1.0.0", "TestRestartNeeded-1.0.0-Setup.exe", builtFile ("TestRestartNeeded-1.0.0-Setup.exe")));

    // the test build of the program is not offered by itself, only when a test asks
    EXPECT_EQ (c["dorva"]["version"], "1.0.0.5");
    ASSERT_EQ (offer (manager, "1.0.0.9").status, 200);
    EXPECT_EQ (catalog (token)["dorva"]["version"], "1.0.0.9");
    ASSERT_NO_FATAL_FAILURE (expectServed (token, manager, "1.0.0.9", "OrlvaneAudioManager-1.0.0.9-Test-Setup.exe", builtFile ("OrlvaneAudioManager-1.0.0.9-Test-Setup.exe")));

    // the ordinary products are as without the switch
    EXPECT_EQ ((*product (c, "aurora-reverb"))["release"]["version"], "2.1.0");
    std::ifstream in (data + "/catalog.json");
    const auto defined = Json::parse (in);
    size_t ordinary = 0, tests = 0;

    for (const auto& d : defined["products"])
        ordinary += d.value ("status", "") == "hidden" ? 0 : 1;

    for (const auto& offered : c["products"])
        tests += offered["category"]["key"] == "tests" ? 1 : 0;

    EXPECT_GT (tests, 0u);
    EXPECT_EQ (c["products"].size(), ordinary + tests) << "the catalogue's own products for an ordinary account, and the test products";

    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key than the demo folder's, so the signatures were not checked";
}

TEST_F (ServedInstallers, EachStartServesAndSignsTheFilesAsTheyAreNow)
{
    ASSERT_TRUE (startServer()) << server.output();
    ASSERT_EQ (server.stop(), 0);

    // a rebuilt installer: new bytes under the same name
    const std::string name = "Tidal Delay 3.0.1 Setup (x64).exe";
    const auto rebuilt = fakeInstaller (name, 2);
    ASSERT_NE (rebuilt, builtFile (name));
    writeFile (built + "/" + name, rebuilt);

    ASSERT_TRUE (startServer()) << server.output();
    auto token = signIn();
    EXPECT_EQ ((*product (catalog (token), "tidal-delay"))["release"]["file"]["sha256"], sha256Hex (rebuilt));
    ASSERT_NO_FATAL_FAILURE (expectServed (token, "tidal-delay", "3.0.1", name, rebuilt));
    ASSERT_EQ (server.stop(), 0);

    // without the list the same folder has the catalogue's own releases again
    ASSERT_TRUE (server.start (data, { "--test-mode" })) << server.output();
    token = signIn();
    const auto c = catalog (token);
    EXPECT_EQ (c["dorva"]["version"], "1.0.0.4");
    EXPECT_EQ ((*product (c, "loom-studio"))["release"]["version"], "5.2.0");
    EXPECT_EQ (server.get ("/files/AuroraReverb-2.0.0-Setup.exe").status, 404);

    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key than the demo folder's, so the signatures were not checked";
}

TEST_F (ServedInstallers, ABadListStopsTheStartBeforeAnythingIsCopied)
{
    const auto good = Json::parse (readFile (list));
    const auto withEntry = [&] (const char* memberName, const Json& value)
    {
        auto changed = good;
        changed["installers"][5][memberName] = value;
        return changed.dump();
    };

    auto twice = good;
    twice["installers"][5]["file_name"] = good["installers"][4]["file_name"];
    auto otherProgram = good;

    for (auto& e : otherProgram["installers"])
        if (e["kind"] == "manager")
            e["product"] = "other-manager";

    struct Breakage
    {
        std::string list; // empty: no file at all
        std::string complaint;
    };

    const Breakage breakages[] = {
        { "", "cannot read the list of sample installers" },
        { "{ damaged", "is not a list of sample installers" },
        { R"({"installers": {}})", "is not a list of sample installers" },
        { R"({"installers": []})", "lists no installers" },
        { R"({"installers": [5]})", "entry 1 is not an object" },
        { withEntry ("file", built + "/NotBuilt-1.0-Setup.exe"), "NotBuilt-1.0-Setup.exe is missing" },
        { withEntry ("file", "build/" + good["installers"][5]["file_name"].get<std::string>()), "full path" },
        { withEntry ("file_name", "../Escape-Setup.exe"), "\"file_name\"" },
        { withEntry ("file_name", "Setup.msi"), "\"file_name\"" },
        { withEntry ("version", "3.0 beta"), "\"version\"" },
        { withEntry ("product", "Tidal Delay"), "\"product\"" },
        { withEntry ("kind", "driver"), "\"kind\"" },
        { withEntry ("test", "no"), "\"test\" must be true or false" },
        { twice.dump(), "is listed twice" },
        { otherProgram.dump(), "calls the program orlvane-audio-manager" },
    };

    // the demo folder as it was before, to see that nothing of a refused list reached it
    {
        ServerProcess first;
        ASSERT_TRUE (first.start (data, { "--demo" })) << first.output();
        ASSERT_EQ (first.stop(), 0);
    }

    const auto catalogBefore = readFile (data + "/catalog.json");
    const auto listPath = folder.path() + "/broken.json";

    for (const auto& b : breakages)
    {
        std::filesystem::remove (listPath);

        if (! b.list.empty())
            writeFile (listPath, b.list);

        std::string output;
        EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--port", "0", "--installers", listPath }, output), 1) << b.complaint;
        EXPECT_NE (output.find (b.complaint), std::string::npos) << output;
        EXPECT_EQ (output.find ("listening"), std::string::npos) << output;
        EXPECT_FALSE (std::filesystem::exists (data + "/files/LoomStudio-5.9.0-Setup.exe")) << b.complaint << ": the first entry was copied";
    }

    EXPECT_EQ (readFile (data + "/catalog.json"), catalogBefore);

    std::string output;
    EXPECT_EQ (ServerProcess::runToEnd ({ "--data", data, "--port", "0", "--test-products" }, output), 2);
    EXPECT_NE (output.find ("--test-products needs --installers"), std::string::npos) << output;
}
} // namespace
