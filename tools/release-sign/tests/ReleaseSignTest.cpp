// What the vendor signs must be what the program accepts: release-sign against the program's
// own verifier, with the build's key and with fresh keys.

#include "ReleaseSigning.h"

#include "BuildConfig.h"
#include "base/ReleaseSignature.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace orlvane::vendor;

namespace
{
const ReleaseFields sample { "aurora-reverb", "windows", "2.1.0", std::string (64, 'a'), 98304 };

std::array<std::uint8_t, 32> buildPublicKey()
{
    std::array<std::uint8_t, 32> key {};
    std::copy (std::begin (dorva::buildconfig::releaseKeyTable[0].publicKey), std::end (dorva::buildconfig::releaseKeyTable[0].publicKey), key.begin());
    return key;
}

bool programAccepts (const ReleaseFields& f, const std::string& signature, std::int32_t keyId, const std::vector<dorva::ReleaseKey>* keys = nullptr)
{
    if (keys == nullptr)
        return dorva::checkReleaseSignature (f.productCode, f.platform, f.version, f.sha256, f.size, signature, keyId);

    return dorva::checkReleaseSignature (f.productCode, f.platform, f.version, f.sha256, f.size, signature, keyId, *keys);
}

struct Folder
{
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "release-sign-test-XXXXXX").string();

        if (::mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }

    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::string path;
};

/** Runs release-sign; its exit status and standard output. */
int runTool (const std::string& arguments, std::string& output)
{
    output.clear();
    auto* pipe = ::popen ((std::string (RELEASE_SIGN_PROGRAM) + " " + arguments + " 2>/dev/null").c_str(), "r");

    if (pipe == nullptr)
        return -1;

    char buffer[512];

    while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
        output += buffer;

    const int status = ::pclose (pipe);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

std::string valueOf (const std::string& output, const std::string& name)
{
    const auto start = output.find (name + "=");

    if (start == std::string::npos)
        return {};

    const auto end = output.find ('\n', start);
    return output.substr (start + name.size() + 1, end - start - name.size() - 1);
}
} // namespace

TEST (ReleaseSigning, MessageIsTheProgramsReleaseText)
{
    const ReleaseFields cases[] = {
        sample,
        { "orlvane-audio-manager", "windows", "1.0.0.4", std::string (64, '0'), 0 },
        { "x", "windows", "0.9.0-beta+7", "ABCDEF" + std::string (58, 'f'), 9007199254740993LL },
    };

    for (const auto& f : cases)
    {
        const auto text = releaseMessage (f);
        EXPECT_EQ (text, dorva::releaseMessage (f.productCode, f.platform, f.version, f.sha256, f.size).toStdString()) << text;
    }

    EXPECT_EQ (releaseMessage (sample), "orlvane-release\n1\naurora-reverb\nwindows\n2.1.0\n" + std::string (64, 'a') + "\n98304");
    EXPECT_EQ (releaseMessage (cases[2]), "orlvane-release\n1\nx\nwindows\n0.9.0-beta+7\nabcdef" + std::string (58, 'f') + "\n9007199254740993")
        << "the SHA-256 is signed in lower case";
}

TEST (ReleaseSigning, RefusesToSignWhatNoProgramCouldCheck)
{
    struct Case
    {
        ReleaseFields fields;
        const char* why;
    };

    const Case cases[] = {
        { { "Aurora", "windows", "1.0", std::string (64, 'a'), 1 }, "upper-case code" },
        { { "", "windows", "1.0", std::string (64, 'a'), 1 }, "empty code" },
        { { std::string (65, 'a'), "windows", "1.0", std::string (64, 'a'), 1 }, "65-character code" },
        { { "a", "", "1.0", std::string (64, 'a'), 1 }, "empty platform" },
        { { "a", "Windows", "1.0", std::string (64, 'a'), 1 }, "upper-case platform" },
        { { "a", "windows", "1 0", std::string (64, 'a'), 1 }, "blank in version" },
        { { "a", "windows", "", std::string (64, 'a'), 1 }, "empty version" },
        { { "a", "windows", std::string (33, '1'), std::string (64, 'a'), 1 }, "33-character version" },
        { { "a", "windows", "1.0", std::string (63, 'a'), 1 }, "63-digit hash" },
        { { "a", "windows", "1.0", std::string (63, 'a') + "g", 1 }, "non-hex hash" },
        { { "a", "windows", "1.0", std::string (64, 'a'), -1 }, "negative size" },
    };

    const auto key = generateSigningKey (1);
    ASSERT_TRUE (key.key) << key.error;

    for (const auto& c : cases)
    {
        EXPECT_FALSE (checkReleaseFields (c.fields).empty()) << c.why;
        const auto signature = signRelease (*key.key, c.fields);
        EXPECT_TRUE (signature.signature.empty()) << c.why;
        EXPECT_FALSE (signature.error.empty()) << c.why;
    }

    EXPECT_EQ (checkReleaseFields (sample), "");
}

TEST (ReleaseSigning, Base64UrlWithoutPadding)
{
    const std::pair<std::string, std::string> vectors[] = {
        { "", "" },
        { "f", "Zg" },
        { "fo", "Zm8" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg" },
        { "fooba", "Zm9vYmE" },
        { "foobar", "Zm9vYmFy" },
        { "\xfb\xff\xfe", "-__-" },
        { "\x3e\x3f", "Pj8" },
    };

    for (const auto& [bytes, text] : vectors)
        EXPECT_EQ (toBase64Url ((const std::uint8_t*) bytes.data(), bytes.size()), text);
}

TEST (ReleaseSigning, TheBuildsKeyFileIsTheProgramsKeyOne)
{
    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key";

    const auto key = loadSigningKey (ORLVANE_BUILD_RELEASE_KEY, 1);
    ASSERT_TRUE (key.key) << key.error;
    EXPECT_EQ (key.key->publicKey, buildPublicKey()) << "the PEM's key pair is the one compiled into the program";

    const auto signature = signRelease (*key.key, sample);
    ASSERT_EQ (signature.error, "");
    EXPECT_EQ (signature.signature.size(), 86u);
    EXPECT_TRUE (programAccepts (sample, signature.signature, 1));
    EXPECT_TRUE (verifyRelease (buildPublicKey(), sample, signature.signature));

    // every field is covered, and the key id must be the one that signed
    auto changed = sample;
    changed.productCode = "ember-drive";
    EXPECT_FALSE (programAccepts (changed, signature.signature, 1));
    changed = sample;
    changed.version = "2.1.1";
    EXPECT_FALSE (programAccepts (changed, signature.signature, 1));
    changed = sample;
    changed.sha256 = std::string (63, 'a') + "b";
    EXPECT_FALSE (programAccepts (changed, signature.signature, 1));
    changed = sample;
    changed.size += 1;
    EXPECT_FALSE (programAccepts (changed, signature.signature, 1));
    EXPECT_FALSE (programAccepts (sample, signature.signature, 2));

    // an upper-case SHA-256 is the same release
    changed = sample;
    changed.sha256 = std::string (64, 'A');
    EXPECT_TRUE (programAccepts (changed, signRelease (*key.key, changed).signature, 1));
    EXPECT_TRUE (programAccepts (sample, signRelease (*key.key, changed).signature, 1));
}

TEST (ReleaseSigning, NewKeysRoundTripThroughTheirFiles)
{
    Folder folder;
    const auto made = generateSigningKey (7);
    ASSERT_TRUE (made.key) << made.error;
    const auto path = folder.path + "/release-7.pem";
    ASSERT_EQ (saveSigningKey (*made.key, path), "");

    struct stat info
    {
    };
    ASSERT_EQ (::stat (path.c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the private key is readable by its owner only";

    // an existing key is never replaced
    const auto other = generateSigningKey (7);
    EXPECT_NE (saveSigningKey (*other.key, path), "");

    const auto loaded = loadSigningKey (path, 7);
    ASSERT_TRUE (loaded.key) << loaded.error;
    EXPECT_EQ (loaded.key->publicKey, made.key->publicKey);
    EXPECT_EQ (loaded.key->keyId, 7);

    const std::vector<dorva::ReleaseKey> table { { 3, buildPublicKey() }, { 7, made.key->publicKey } };
    const auto signature = signRelease (*loaded.key, sample).signature;
    EXPECT_TRUE (programAccepts (sample, signature, 7, &table));
    EXPECT_FALSE (programAccepts (sample, signature, 3, &table));
    EXPECT_FALSE (programAccepts (sample, signature, 1)) << "the build's table does not hold the new key";
}

TEST (ReleaseSigning, KeyFilesOfOtherKindsAreRefused)
{
    Folder folder;
    const auto write = [&] (const std::string& name, const std::string& text)
    {
        std::ofstream (folder.path + "/" + name) << text;
        return folder.path + "/" + name;
    };

    for (const auto& path : { folder.path + "/missing.pem",
                              write ("empty.pem", ""),
                              write ("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot base64\n-----END PRIVATE KEY-----\n"),
                              std::string (ORLVANE_DEV_CA_KEY) })
    {
        const auto key = loadSigningKey (path, 1);
        EXPECT_FALSE (key.key) << path;
        EXPECT_FALSE (key.error.empty()) << path;
    }

    EXPECT_FALSE (loadSigningKey (ORLVANE_BUILD_RELEASE_KEY, 0).key) << "key ids start at 1";

    const std::pair<const char*, std::int32_t> names[] = {
        { "release-1.pem", 1 },
        { "/keys/release-42.pem", 42 },
        { "release-0.pem", 0 },
        { "release-01.pem", 0 },
        { "release-.pem", 0 },
        { "release-1.key", 0 },
        { "key.pem", 0 },
        { "release-12345678901.pem", 0 },
    };

    for (const auto& [name, id] : names)
        EXPECT_EQ (keyIdFromFileName (name), id) << name;
}

TEST (ReleaseSignTool, SignsFilesTheProgramAccepts)
{
    if (! ORLVANE_BUILD_KEY_IS_PROGRAMS)
        GTEST_SKIP() << "this build compiles in another release key";

    Folder folder;
    const auto installer = folder.path + "/Setup 1.0 (x64).exe";
    std::ofstream (installer, std::ios::binary) << "MZ installer bytes";

    // with the build's key by default
    std::string output;
    ASSERT_EQ (runTool ("sign --product loom-studio --version 5.2.0 --file '" + installer + "'", output), 0) << output;
    const auto digest = digestFile (installer);
    EXPECT_EQ (valueOf (output, "signature_kid"), "1");
    EXPECT_TRUE (programAccepts ({ "loom-studio", "windows", "5.2.0", digest.sha256, digest.size }, valueOf (output, "signature"), 1));

    ASSERT_EQ (runTool ("sign --json --product loom-studio --version 5.2.0 --sha256 " + digest.sha256 + " --size " + std::to_string (digest.size), output), 0);
    EXPECT_NE (output.find ("\"signature_kid\":1"), std::string::npos) << output;

    // a new key pair, then a release signed with it
    ASSERT_EQ (runTool ("keygen --out " + folder.path + "/release-5.pem", output), 0) << output;
    EXPECT_EQ (valueOf (output, "key_id"), "5");
    std::array<std::uint8_t, 32> publicKey {};
    const auto hex = valueOf (output, "public_key");
    ASSERT_EQ (hex.size(), 64u);

    for (std::size_t i = 0; i < 32; ++i)
        publicKey[i] = (std::uint8_t) std::stoul (hex.substr (i * 2, 2), nullptr, 16);

    EXPECT_TRUE (std::filesystem::exists (folder.path + "/release-5.pub.pem"));
    ASSERT_EQ (runTool ("sign --key " + folder.path + "/release-5.pem --product loom-studio --version 5.2.0 --file '" + installer + "'", output), 0) << output;
    EXPECT_EQ (valueOf (output, "signature_kid"), "5");
    const std::vector<dorva::ReleaseKey> table { { 5, publicKey } };
    EXPECT_TRUE (programAccepts ({ "loom-studio", "windows", "5.2.0", digest.sha256, digest.size }, valueOf (output, "signature"), 5, &table));

    const auto signature = valueOf (output, "signature");
    EXPECT_EQ (runTool ("verify --public " + hex + " --product loom-studio --version 5.2.0 --file '" + installer + "' --signature " + signature, output), 0);
    EXPECT_EQ (runTool ("verify --public " + hex + " --product loom-studio --version 5.2.1 --file '" + installer + "' --signature " + signature, output), 1);
    EXPECT_EQ (runTool ("public --key " + folder.path + "/release-5.pem", output), 0);
    EXPECT_EQ (valueOf (output, "public_key"), hex);

    // usage mistakes are exit code 2, refused work exit code 1, and nothing is overwritten
    const std::pair<std::string, int> refusals[] = {
        { "", 2 },
        { "frobnicate", 2 },
        { "sign --product loom-studio --file '" + installer + "'", 2 },
        { "sign --product loom-studio --version 5.2.0", 2 },
        { "sign --product loom-studio --version 5.2.0 --sha256 " + digest.sha256 + " --size -4", 2 },
        { "sign --product loom-studio --version 5.2.0 --file '" + installer + "' --size 3", 2 },
        { "sign --product Loom --version 5.2.0 --file '" + installer + "'", 1 },
        { "sign --product loom-studio --version 5.2.0 --file " + folder.path + "/missing.exe", 1 },
        { "sign --key " + folder.path + "/unnamed.pem --product loom-studio --version 5.2.0 --file '" + installer + "'", 2 },
        { "sign --key " + folder.path + "/release-9.pem --product loom-studio --version 5.2.0 --file '" + installer + "'", 1 },
        { "keygen --out " + folder.path + "/release-5.pem", 1 },
        { "keygen --out " + folder.path + "/release-6.pem --kid 0", 2 },
    };

    for (const auto& [arguments, code] : refusals)
        EXPECT_EQ (runTool (arguments, output), code) << arguments;

    const auto kept = loadSigningKey (folder.path + "/release-5.pem", 5);
    ASSERT_TRUE (kept.key);
    EXPECT_EQ (kept.key->publicKey, publicKey);
}
