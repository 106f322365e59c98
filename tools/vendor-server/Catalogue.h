#pragma once

#include "Json.h"
#include "ReleaseSigning.h"

#include <map>
#include <string>
#include <vector>

namespace orlvane::vendor
{
class FileLinks;
struct SampleInstallers;

/** A text in several languages; falls back to English, then to any language it has. */
struct LocalisedText
{
    std::map<std::string, std::string> byLanguage;

    std::string in (const std::string& language) const;
};

struct LocalisedList
{
    std::map<std::string, std::vector<std::string>> byLanguage;

    std::vector<std::string> in (const std::string& language) const;
};

/** One platform's release of a product, with the digest and signature of its installer file. */
struct ReleaseDefinition
{
    std::string platform;
    std::string version;
    std::string date;
    bool published = true;
    LocalisedList notes;
    std::string fileName;
    std::string sha256;
    std::int64_t size = 0;
    std::string signature;
    std::int32_t keyId = 0;
};

struct ProductDefinition
{
    std::string code, slug, type, status, accent, image, url, categoryKey;
    LocalisedText categoryName, name, fullName, kind, summary;
    std::map<std::string, ReleaseDefinition> releases; // by platform word: the one the catalogue offers
    std::vector<ReleaseDefinition> otherReleases; // served too, offered only when a test asks

    bool staffOnly() const { return status == "hidden"; }

    /** The release of that platform and version among all of them, or none. */
    const ReleaseDefinition* release (const std::string& platform, const std::string& version) const;
};

/** Product code to the version a test asked the server to offer instead of the newest. */
using OfferedVersions = std::map<std::string, std::string>;

/** What the download endpoint answers for one request. */
struct DownloadLookup
{
    int status = 200;
    Json answer;
    std::string error, message;
};

/** The vendor's catalogue as defined by catalog.json in the data folder, with every release
    file hashed and signed when it is loaded. Read-only once loaded, so any thread may use it.
*/
class Catalogue
{
public:
    /** Loads dataFolder/catalog.json, hashes dataFolder/files/<file> of every release and signs
        it with dataFolder/keys/release-<signing_key_id>.pem. An error text names what is wrong.
        With sample installers, their files are copied into files/ and their releases take the
        place of the catalogue's; their test products are added only when testProducts is set.
    */
    static std::string load (const std::string& dataFolder, Catalogue& result, const SampleInstallers* installers = nullptr, bool testProducts = false);

    /** The answer of "catalog" for one account. origin is the server's https origin. */
    Json catalogAnswer (const std::string& language, const std::string& platform, bool staff, const std::string& origin, const OfferedVersions& offers = {}) const;

    /** The answer of "download" for one account, with a signed address of the file made at now. */
    DownloadLookup download (const std::string& code, const std::string& platform, bool staff, const FileLinks& links, std::int64_t now, const OfferedVersions& offers = {}) const;

    /** True when the product (or this program itself) has a release of that version on any platform. */
    bool hasRelease (const std::string& code, const std::string& version) const;

    /** True when the code names a product (or this program itself) that the account may see. */
    bool knows (const std::string& code, bool staff) const;

    /** True when the name is the installer file of some release, so the server may serve it. */
    bool servesFile (const std::string& fileName) const;

    const std::vector<ProductDefinition>& products() const { return productList; }
    const ProductDefinition& manager() const { return managerProduct; }
    std::string accountLink (const std::string& origin) const;
    std::string supportLink (const std::string& origin) const;
    std::int32_t signingKeyId() const { return keyId; }

    /** An absolute address: https addresses as they are, paths below the origin. */
    static std::string absolute (const std::string& pathOrUrl, const std::string& origin);

private:
    const ProductDefinition* find (const std::string& code, bool staff) const;

    /** The release the catalogue offers for the platform: a test's choice, else the newest. */
    static const ReleaseDefinition* offered (const ProductDefinition& product, const std::string& platform, const OfferedVersions& offers);

    std::vector<ProductDefinition> productList;
    ProductDefinition managerProduct;
    std::string accountPath, supportPath;
    std::int32_t keyId = 1;
};
} // namespace orlvane::vendor
