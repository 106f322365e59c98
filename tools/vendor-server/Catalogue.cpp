#include "Catalogue.h"

#include "FileLinks.h"
#include "SampleInstallers.h"
#include "Validators.h"

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace orlvane::vendor
{
namespace
{
    bool isDate (const std::string& date)
    {
        if (date.size() != 10 || date[4] != '-' || date[7] != '-')
            return false;

        for (std::size_t i : { 0, 1, 2, 3, 5, 6, 8, 9 })
            if (date[i] < '0' || date[i] > '9')
                return false;

        return true;
    }

    bool isAccent (const std::string& accent)
    {
        return accent.empty() || (accent.size() == 7 && accent[0] == '#' && onlyCharacters (accent.substr (1), "0123456789abcdefABCDEF"));
    }

    bool isRegularFile (const std::string& path)
    {
        struct stat info
        {
        };
        return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
    }

    /** Reads a localised text: a string for every language, or an object of language: text. */
    bool readText (const Json& definition, const char* name, LocalisedText& text, std::string& error, const std::string& where)
    {
        const auto* value = member (definition, name);

        if (value == nullptr || value->is_null())
            return true;

        if (value->is_string())
        {
            text.byLanguage["en"] = value->get<std::string>();
            return true;
        }

        if (value->is_object())
        {
            for (const auto& [language, item] : value->items())
            {
                if (! item.is_string())
                {
                    error = where + ": \"" + name + "\" in " + language + " is not a text";
                    return false;
                }

                text.byLanguage[language] = item.get<std::string>();
            }

            return true;
        }

        error = where + ": \"" + name + "\" must be a text or an object of texts by language";
        return false;
    }

    bool readTextList (const Json& definition, const char* name, LocalisedList& list, std::string& error, const std::string& where)
    {
        const auto* value = member (definition, name);

        if (value == nullptr || value->is_null())
            return true;

        const auto readArray = [&] (const Json& array, const std::string& language)
        {
            if (! array.is_array())
                return false;

            auto& items = list.byLanguage[language];

            for (const auto& item : array)
            {
                if (! item.is_string())
                    return false;

                items.push_back (item.get<std::string>());
            }

            return true;
        };

        if (value->is_array() && readArray (*value, "en"))
            return true;

        if (value->is_object())
        {
            bool ok = true;

            for (const auto& [language, item] : value->items())
                ok = ok && readArray (item, language);

            if (ok)
                return true;
        }

        error = where + ": \"" + name + "\" must be a list of texts or an object of such lists by language";
        return false;
    }

    bool readRelease (const Json& definition,
                      const std::string& platform,
                      const std::string& dataFolder,
                      const SigningKey& key,
                      ReleaseDefinition& release,
                      std::string& error,
                      const std::string& where)
    {
        if (! definition.is_object())
        {
            error = where + ": must be an object";
            return false;
        }

        release.platform = platform;
        release.version = textOr (definition, "version");
        release.date = textOr (definition, "date");
        release.published = boolOr (definition, "published", true);
        release.fileName = textOr (definition, "file");

        if (! readTextList (definition, "notes", release.notes, error, where))
            return false;

        if (! release.date.empty() && ! isDate (release.date))
        {
            error = where + ": \"date\" must be written YYYY-MM-DD";
            return false;
        }

        if (! isServableFileName (release.fileName))
        {
            error = where + ": \"file\" must be the plain name of a file in files/";
            return false;
        }

        const auto path = dataFolder + "/files/" + release.fileName;

        if (! isRegularFile (path))
        {
            error = where + ": the installer file " + path + " is missing";
            return false;
        }

        const auto digest = digestFile (path);

        if (! digest.error.empty())
        {
            error = where + ": " + digest.error;
            return false;
        }

        release.sha256 = digest.sha256;
        release.size = digest.size;

        if (release.size == 0)
        {
            error = where + ": the installer file " + path + " is empty";
            return false;
        }

        release.keyId = key.keyId;
        return true;
    }

    /** A release as readRelease reads it, signed for the product. */
    bool readSignedRelease (const Json& definition,
                            const std::string& platform,
                            const std::string& productCode,
                            const std::string& dataFolder,
                            const SigningKey& key,
                            ReleaseDefinition& release,
                            std::string& error,
                            const std::string& where)
    {
        if (! readRelease (definition, platform, dataFolder, key, release, error, where))
            return false;

        const auto signature = signRelease (key, { productCode, platform, release.version, release.sha256, release.size });

        if (! signature.error.empty())
        {
            error = where + ": " + signature.error;
            return false;
        }

        release.signature = signature.signature;
        return true;
    }

    bool readProduct (const Json& definition,
                      const std::string& dataFolder,
                      const SigningKey& key,
                      ProductDefinition& product,
                      std::string& error,
                      const std::string& where)
    {
        if (! definition.is_object())
        {
            error = where + ": must be an object";
            return false;
        }

        product.code = textOr (definition, "code");
        const auto place = where + " (" + product.code + ")";

        if (! isProductCode (product.code))
        {
            error = where + ": \"code\" must be 1 to 64 characters of a-z, 0-9 and -";
            return false;
        }

        product.slug = textOr (definition, "slug", product.code);
        product.type = textOr (definition, "type", "plugin");
        product.status = textOr (definition, "status");
        product.accent = textOr (definition, "accent");
        product.image = textOr (definition, "image");
        product.url = textOr (definition, "url", "/products/" + product.slug);

        if (! isAccent (product.accent))
        {
            error = place + ": \"accent\" must be # followed by six hexadecimal digits";
            return false;
        }

        if (const auto* category = member (definition, "category"); category != nullptr && ! category->is_null())
        {
            if (! category->is_object())
            {
                error = place + ": \"category\" must be an object with \"key\" and \"name\"";
                return false;
            }

            product.categoryKey = textOr (*category, "key");

            if (! readText (*category, "name", product.categoryName, error, place + " category"))
                return false;
        }

        if (! readText (definition, "name", product.name, error, place)
            || ! readText (definition, "full_name", product.fullName, error, place)
            || ! readText (definition, "kind", product.kind, error, place)
            || ! readText (definition, "summary", product.summary, error, place))
            return false;

        if (const auto* releases = member (definition, "releases"); releases != nullptr && ! releases->is_null())
        {
            if (! releases->is_object())
            {
                error = place + ": \"releases\" must be an object of releases by platform";
                return false;
            }

            for (const auto& [platform, item] : releases->items())
            {
                const auto releaseWhere = place + " release for " + platform;

                if (! isPlatformWord (platform))
                {
                    error = releaseWhere + ": the platform must be a lower-case word";
                    return false;
                }

                ReleaseDefinition release;

                if (! readSignedRelease (item, platform, product.code, dataFolder, key, release, error, releaseWhere))
                    return false;

                product.releases[platform] = release;
            }
        }

        // further releases of a platform: served by name and offered only when a test asks for one
        if (const auto* others = member (definition, "other_releases"); others != nullptr && ! others->is_null())
        {
            if (! others->is_object())
            {
                error = place + ": \"other_releases\" must be an object of lists of releases by platform";
                return false;
            }

            for (const auto& [platform, list] : others->items())
            {
                const auto listWhere = place + " other release for " + platform;

                if (! isPlatformWord (platform) || ! list.is_array())
                {
                    error = listWhere + ": the platform must be a lower-case word and its releases a list";
                    return false;
                }

                for (const auto& item : list)
                {
                    ReleaseDefinition release;

                    if (! readSignedRelease (item, platform, product.code, dataFolder, key, release, error, listWhere))
                        return false;

                    if (product.release (platform, release.version) != nullptr)
                    {
                        error = listWhere + ": version " + release.version + " is listed twice";
                        return false;
                    }

                    product.otherReleases.push_back (release);
                }
            }
        }

        return true;
    }

    Json releaseAnswer (const ReleaseDefinition& release, const std::string& language)
    {
        Json notes = Json::array();

        for (const auto& note : release.notes.in (language))
            notes.push_back (note);

        return Json { { "version", release.version },
                      { "date", release.date },
                      { "published", release.published },
                      { "notes", notes },
                      { "file", { { "name", release.fileName }, { "sha256", release.sha256 }, { "size", release.size } } } };
    }
} // namespace

std::string LocalisedText::in (const std::string& language) const
{
    for (const auto& l : { language, std::string ("en") })
        if (const auto i = byLanguage.find (l); i != byLanguage.end())
            return i->second;

    return byLanguage.empty() ? std::string() : byLanguage.begin()->second;
}

std::vector<std::string> LocalisedList::in (const std::string& language) const
{
    for (const auto& l : { language, std::string ("en") })
        if (const auto i = byLanguage.find (l); i != byLanguage.end())
            return i->second;

    return byLanguage.empty() ? std::vector<std::string>() : byLanguage.begin()->second;
}

const ReleaseDefinition* ProductDefinition::release (const std::string& platform, const std::string& version) const
{
    if (const auto r = releases.find (platform); r != releases.end() && r->second.version == version)
        return &r->second;

    for (const auto& r : otherReleases)
        if (r.platform == platform && r.version == version)
            return &r;

    return nullptr;
}

std::string Catalogue::load (const std::string& dataFolder, Catalogue& result, const SampleInstallers* installers, bool testProducts)
{
    const auto path = dataFolder + "/catalog.json";
    std::ifstream in (path, std::ios::binary);

    if (! in)
        return "cannot read " + path;

    std::stringstream text;
    text << in.rdbuf();
    auto definition = parseJson (text.str());

    if (! definition.is_object())
        return path + " is not a JSON object";

    // the list must fit the catalogue before any of its files is copied
    if (installers != nullptr)
    {
        if (auto error = installers->applyTo (definition, testProducts, dataFolder); ! error.empty())
            return error;

        if (auto error = installers->copyInto (dataFolder + "/files"); ! error.empty())
            return error;
    }

    Catalogue catalogue;

    if (const auto* id = member (definition, "signing_key_id"); id != nullptr)
    {
        if (! id->is_number_integer() || id->get<std::int64_t>() < 1 || id->get<std::int64_t>() > 0x7fffffff)
            return path + ": \"signing_key_id\" must be a whole number of 1 or more";

        catalogue.keyId = (std::int32_t) id->get<std::int64_t>();
    }

    const auto keyPath = dataFolder + "/keys/release-" + std::to_string (catalogue.keyId) + ".pem";
    const auto key = loadSigningKey (keyPath, catalogue.keyId);

    if (! key.key)
        return key.error;

    const auto* links = member (definition, "links");
    catalogue.accountPath = links != nullptr ? textOr (*links, "account", "/account") : "/account";
    catalogue.supportPath = links != nullptr ? textOr (*links, "support", "/support") : "/support";

    std::string error;
    std::set<std::string> codes;

    if (const auto* manager = member (definition, "dorva"); manager != nullptr)
    {
        if (! readProduct (*manager, dataFolder, *key.key, catalogue.managerProduct, error, path + ": \"dorva\""))
            return error;

        codes.insert (catalogue.managerProduct.code);
    }

    const auto* products = member (definition, "products");

    if (products == nullptr || ! products->is_array())
        return path + ": \"products\" must be a list";

    for (std::size_t i = 0; i < products->size(); ++i)
    {
        ProductDefinition product;

        if (! readProduct ((*products)[i], dataFolder, *key.key, product, error, path + ": product " + std::to_string (i + 1)))
            return error;

        if (! codes.insert (product.code).second)
            return path + ": the code " + product.code + " is used twice";

        catalogue.productList.push_back (std::move (product));
    }

    result = std::move (catalogue);
    return {};
}

std::string Catalogue::absolute (const std::string& pathOrUrl, const std::string& origin)
{
    if (pathOrUrl.empty() || pathOrUrl.rfind ("https://", 0) == 0 || pathOrUrl.rfind ("http://", 0) == 0)
        return pathOrUrl;

    return origin + (pathOrUrl.front() == '/' ? "" : "/") + pathOrUrl;
}

std::string Catalogue::accountLink (const std::string& origin) const { return absolute (accountPath, origin); }
std::string Catalogue::supportLink (const std::string& origin) const { return absolute (supportPath, origin); }

const ReleaseDefinition* Catalogue::offered (const ProductDefinition& product, const std::string& platform, const OfferedVersions& offers)
{
    if (const auto o = offers.find (product.code); o != offers.end())
        if (const auto* chosen = product.release (platform, o->second))
            return chosen;

    const auto r = product.releases.find (platform);
    return r == product.releases.end() ? nullptr : &r->second;
}

Json Catalogue::catalogAnswer (const std::string& language, const std::string& platform, bool staff, const std::string& origin, const OfferedVersions& offers) const
{
    Json products = Json::array();

    for (const auto& p : productList)
    {
        if (p.staffOnly() && ! staff)
            continue;

        Json product { { "code", p.code },
                       { "slug", p.slug },
                       { "type", p.type },
                       { "status", p.status },
                       { "name", p.name.in (language) },
                       { "full_name", p.fullName.in (language) },
                       { "kind", p.kind.in (language) } };

        if (! p.categoryKey.empty())
            product["category"] = { { "key", p.categoryKey }, { "name", p.categoryName.in (language) } };

        product["summary"] = p.summary.in (language);
        // a bare file name is a picture in pictures/; anything else is an address or a path
        product["image"] = p.image.empty() ? std::string() : absolute (p.image.find ('/') == std::string::npos ? "/pictures/" + percentEncoded (p.image) : p.image, origin);
        product["url"] = absolute (p.url, origin);

        if (! p.accent.empty())
            product["accent"] = p.accent;

        // an announced product cannot be had yet; an unpublished release is for staff only
        if (const auto* r = offered (p, platform, offers); r != nullptr && p.status != "coming-soon" && (r->published || staff))
            product["release"] = releaseAnswer (*r, language);

        products.push_back (product);
    }

    Json manager { { "version", "" }, { "code", managerProduct.code } };

    if (const auto* r = offered (managerProduct, platform, offers); r != nullptr && r->published)
        manager["version"] = r->version;

    return Json { { "products", products },
                  { "dorva", manager },
                  { "links", { { "account", accountLink (origin) }, { "support", supportLink (origin) } } } };
}

const ProductDefinition* Catalogue::find (const std::string& code, bool staff) const
{
    if (! managerProduct.code.empty() && code == managerProduct.code)
        return &managerProduct;

    for (const auto& p : productList)
        if (p.code == code)
            return p.staffOnly() && ! staff ? nullptr : &p;

    return nullptr;
}

bool Catalogue::knows (const std::string& code, bool staff) const
{
    return find (code, staff) != nullptr;
}

bool Catalogue::hasRelease (const std::string& code, const std::string& version) const
{
    const auto* product = find (code, true);

    if (product == nullptr)
        return false;

    for (const auto& [platform, release] : product->releases)
        if (release.version == version)
            return true;

    for (const auto& release : product->otherReleases)
        if (release.version == version)
            return true;

    return false;
}

DownloadLookup Catalogue::download (const std::string& code, const std::string& platform, bool staff, const FileLinks& links, std::int64_t now, const OfferedVersions& offers) const
{
    DownloadLookup lookup;
    const auto* product = find (code, staff);

    if (product == nullptr)
        return { 404, {}, "unknown_product", "There is no product with this code." };

    if (product->status == "coming-soon")
        return { 409, {}, "not_available", "This product is not released yet." };

    const auto* r = offered (*product, platform, offers);

    if (r == nullptr || (! r->published && ! staff))
        return { 404, {}, "not_available", "This product has no release for " + platform + "." };

    const auto& release = *r;
    lookup.answer = Json { { "url", links.address (release.fileName, now) },
                           { "sha256", release.sha256 },
                           { "size", release.size },
                           { "version", release.version },
                           { "signature", release.signature },
                           { "signature_kid", release.keyId },
                           { "name", release.fileName },
                           { "product", product->code },
                           { "platform", platform } };
    return lookup;
}

bool Catalogue::servesFile (const std::string& fileName) const
{
    const auto inReleases = [&] (const ProductDefinition& p)
    {
        for (const auto& [platform, release] : p.releases)
            if (release.fileName == fileName)
                return true;

        for (const auto& release : p.otherReleases)
            if (release.fileName == fileName)
                return true;

        return false;
    };

    if (inReleases (managerProduct))
        return true;

    for (const auto& p : productList)
        if (inReleases (p))
            return true;

    return false;
}
} // namespace orlvane::vendor
