// release-sign: makes release key pairs and signs installer releases for the program.

#include "ReleaseSigning.h"
#include "Validators.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifndef ORLVANE_DEFAULT_RELEASE_KEY
    #define ORLVANE_DEFAULT_RELEASE_KEY "release-1.pem"
#endif

using namespace orlvane::vendor;

namespace
{
const char* usageText =
    "usage:\n"
    "  release-sign sign [--key FILE] [--kid N] --product CODE [--platform WORD] --version V\n"
    "                    (--file INSTALLER | --sha256 HEX --size BYTES) [--json]\n"
    "      prints signature=<Base64url> and signature_kid=<N>\n"
    "  release-sign keygen --out FILE.pem [--kid N]\n"
    "      makes a new key pair: FILE.pem (private, mode 0600) and FILE.pub.pem\n"
    "  release-sign public [--key FILE] [--kid N]\n"
    "      prints the key id and the public key in hexadecimal\n"
    "  release-sign verify [--key FILE | --public HEX] --product CODE [--platform WORD] --version V\n"
    "                      (--file INSTALLER | --sha256 HEX --size BYTES) --signature TEXT\n"
    "\n"
    "--key defaults to the build's key " ORLVANE_DEFAULT_RELEASE_KEY "\n"
    "--kid defaults to N of a key file named release-N.pem; --platform defaults to windows\n";

int usage (const std::string& problem)
{
    std::fprintf (stderr, "release-sign: %s\n\n%s", problem.c_str(), usageText);
    return 2;
}

int fail (const std::string& problem)
{
    std::fprintf (stderr, "release-sign: %s\n", problem.c_str());
    return 1;
}

struct Options
{
    std::map<std::string, std::string> values;
    bool json = false;
    std::string error;

    bool has (const std::string& name) const { return values.count (name) != 0; }

    std::string get (const std::string& name, const std::string& fallback = {}) const
    {
        const auto i = values.find (name);
        return i == values.end() ? fallback : i->second;
    }
};

Options parseOptions (const std::vector<std::string>& args, const std::vector<std::string>& allowed)
{
    Options options;

    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        if (a == "--json")
        {
            options.json = true;
            continue;
        }

        bool known = false;

        for (const auto& name : allowed)
            known = known || a == "--" + name;

        if (! known)
        {
            options.error = "unknown option " + a;
            return options;
        }

        if (i + 1 >= args.size())
        {
            options.error = a + " needs a value";
            return options;
        }

        if (options.has (a.substr (2)))
        {
            options.error = a + " is given twice";
            return options;
        }

        options.values[a.substr (2)] = args[++i];
    }

    return options;
}

bool parseInteger (const std::string& text, long long low, long long high, long long& result)
{
    if (! isDigits (text, 19))
        return false;

    result = std::strtoll (text.c_str(), nullptr, 10);
    return result >= low && result <= high;
}

/** The key id: --kid, else the N of release-N.pem; 0 with an error text when neither gives one. */
std::int32_t keyIdFor (const Options& options, const std::string& keyPath, std::string& error)
{
    if (options.has ("kid"))
    {
        long long id = 0;

        if (! parseInteger (options.get ("kid"), 1, 0x7fffffff, id))
        {
            error = "--kid must be a whole number from 1 to 2147483647";
            return 0;
        }

        return (std::int32_t) id;
    }

    const auto id = keyIdFromFileName (keyPath);

    if (id == 0)
        error = "the key file is not named release-<id>.pem: give --kid";

    return id;
}

/** Fills the release fields from the options; an error text when they are incomplete (a usage
    problem) or the installer cannot be read (not one).
*/
std::string releaseFieldsFrom (const Options& options, ReleaseFields& fields, bool& usageProblem)
{
    usageProblem = true;

    if (! options.has ("product") || ! options.has ("version"))
        return "--product and --version are required";

    fields.productCode = options.get ("product");
    fields.platform = options.get ("platform", "windows");
    fields.version = options.get ("version");

    if (options.has ("file"))
    {
        if (options.has ("sha256") || options.has ("size"))
            return "give either --file or --sha256 with --size";

        const auto digest = digestFile (options.get ("file"));

        if (! digest.error.empty())
        {
            usageProblem = false;
            return digest.error;
        }

        fields.sha256 = digest.sha256;
        fields.size = digest.size;
        return {};
    }

    if (! options.has ("sha256") || ! options.has ("size"))
        return "give either --file or --sha256 with --size";

    long long size = 0;

    if (! parseInteger (options.get ("size"), 0, 0x7fffffffffffffffLL, size))
        return "--size must be a whole number of bytes";

    fields.sha256 = options.get ("sha256");
    fields.size = size;
    return {};
}

int signCommand (const std::vector<std::string>& args)
{
    const auto options = parseOptions (args, { "key", "kid", "product", "platform", "version", "file", "sha256", "size" });

    if (! options.error.empty())
        return usage (options.error);

    ReleaseFields fields;
    bool usageProblem = false;

    if (const auto problem = releaseFieldsFrom (options, fields, usageProblem); ! problem.empty())
        return usageProblem ? usage (problem) : fail (problem);

    if (const auto problem = checkReleaseFields (fields); ! problem.empty())
        return fail (problem);

    const auto keyPath = options.get ("key", ORLVANE_DEFAULT_RELEASE_KEY);
    std::string problem;
    const auto keyId = keyIdFor (options, keyPath, problem);

    if (keyId == 0)
        return usage (problem);

    const auto loaded = loadSigningKey (keyPath, keyId);

    if (! loaded.key)
        return fail (loaded.error);

    const auto signed_ = signRelease (*loaded.key, fields);

    if (! signed_.error.empty())
        return fail (signed_.error);

    if (options.json)
        std::printf ("{\"signature\":\"%s\",\"signature_kid\":%d,\"sha256\":\"%s\",\"size\":%lld}\n",
                     signed_.signature.c_str(),
                     (int) keyId,
                     fields.sha256.c_str(),
                     (long long) fields.size);
    else
        std::printf ("signature=%s\nsignature_kid=%d\n", signed_.signature.c_str(), (int) keyId);

    return 0;
}

int keygenCommand (const std::vector<std::string>& args)
{
    const auto options = parseOptions (args, { "out", "kid" });

    if (! options.error.empty())
        return usage (options.error);

    if (! options.has ("out"))
        return usage ("--out is required");

    const auto out = options.get ("out");
    std::string problem;
    const auto keyId = keyIdFor (options, out, problem);

    if (keyId == 0)
        return usage (problem);

    const auto made = generateSigningKey (keyId);

    if (! made.key)
        return fail (made.error);

    const auto publicPath = (out.size() > 4 && out.compare (out.size() - 4, 4, ".pem") == 0 ? out.substr (0, out.size() - 4) : out) + ".pub.pem";

    if (const auto error = saveSigningKey (*made.key, out); ! error.empty())
        return fail (error);

    if (const auto error = savePublicKey (*made.key, publicPath); ! error.empty())
        return fail (error);

    std::printf ("key_id=%d\npublic_key=%s\nprivate_key_file=%s\npublic_key_file=%s\n",
                 (int) keyId,
                 toHex (made.key->publicKey.data(), made.key->publicKey.size()).c_str(),
                 out.c_str(),
                 publicPath.c_str());
    return 0;
}

int publicCommand (const std::vector<std::string>& args)
{
    const auto options = parseOptions (args, { "key", "kid" });

    if (! options.error.empty())
        return usage (options.error);

    const auto keyPath = options.get ("key", ORLVANE_DEFAULT_RELEASE_KEY);
    std::string problem;
    auto keyId = keyIdFor (options, keyPath, problem);

    if (keyId == 0)
        return usage (problem);

    const auto loaded = loadSigningKey (keyPath, keyId);

    if (! loaded.key)
        return fail (loaded.error);

    std::printf ("key_id=%d\npublic_key=%s\n", (int) keyId, toHex (loaded.key->publicKey.data(), loaded.key->publicKey.size()).c_str());
    return 0;
}

bool parseHexKey (const std::string& text, std::array<std::uint8_t, 32>& key)
{
    if (text.size() != 64 || text.find_first_not_of ("0123456789abcdefABCDEF") != std::string::npos)
        return false;

    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = (std::uint8_t) std::strtoul (text.substr (i * 2, 2).c_str(), nullptr, 16);

    return true;
}

int verifyCommand (const std::vector<std::string>& args)
{
    const auto options = parseOptions (args, { "key", "kid", "public", "product", "platform", "version", "file", "sha256", "size", "signature" });

    if (! options.error.empty())
        return usage (options.error);

    ReleaseFields fields;
    bool usageProblem = false;

    if (const auto problem = releaseFieldsFrom (options, fields, usageProblem); ! problem.empty())
        return usageProblem ? usage (problem) : fail (problem);

    if (! options.has ("signature"))
        return usage ("--signature is required");

    std::array<std::uint8_t, 32> publicKey {};

    if (options.has ("public"))
    {
        if (options.has ("key"))
            return usage ("give either --key or --public");

        if (! parseHexKey (options.get ("public"), publicKey))
            return usage ("--public must be 64 hexadecimal digits");
    }
    else
    {
        const auto loaded = loadSigningKey (options.get ("key", ORLVANE_DEFAULT_RELEASE_KEY), 1);

        if (! loaded.key)
            return fail (loaded.error);

        publicKey = loaded.key->publicKey;
    }

    if (! verifyRelease (publicKey, fields, options.get ("signature")))
    {
        std::printf ("invalid\n");
        return 1;
    }

    std::printf ("valid\n");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);

    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::printf ("%s", usageText);
        return args.empty() ? 2 : 0;
    }

    const auto command = args[0];
    args.erase (args.begin());

    if (command == "sign")
        return signCommand (args);

    if (command == "keygen")
        return keygenCommand (args);

    if (command == "public")
        return publicCommand (args);

    if (command == "verify")
        return verifyCommand (args);

    return usage ("unknown command " + command);
}
