#include "SampleInstallers.h"

#include "Catalogue.h"
#include "DemoData.h"
#include "FileUtilities.h"
#include "Validators.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>

namespace orlvane::vendor
{
namespace
{
    /** A path from the root: /x, or on Windows also C:\x or C:/x. */
    bool isFullPath (const std::string& path)
    {
#ifdef _WIN32
        if (path.size() > 2 && std::isalpha ((unsigned char) path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
            return true;
#endif
        return ! path.empty() && path.front() == '/';
    }

    bool endsWithExe (const std::string& name)
    {
        if (name.size() <= 4)
            return false;

        auto suffix = name.substr (name.size() - 4);
        std::transform (suffix.begin(), suffix.end(), suffix.begin(), [] (char c)
                        { return (char) std::tolower ((unsigned char) c); });
        return suffix == ".exe";
    }

    std::int64_t wholeNumberOr (const Json& object, const char* name, std::int64_t fallback)
    {
        const auto* m = member (object, name);
        return m != nullptr && m->is_number_integer() ? m->get<std::int64_t>() : fallback;
    }

    Json texts (const std::string& en, const std::string& pl)
    {
        return Json { { "en", en }, { "pl", pl } };
    }

    std::string seconds (std::int64_t milliseconds)
    {
        const auto tenths = (milliseconds + 50) / 100;
        return std::to_string (tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string (tenths % 10) : std::string()) + " s";
    }

    /** What a product of the list does that an ordinary one does not, for its summary. */
    std::string summaryOf (const SampleInstallers::Entry& e)
    {
        std::string text = e.test ? "A product for automated tests." : "A product built from the sample installers.";

        if (e.exitCode != 0)
            text += " Its installer ends with exit code " + std::to_string (e.exitCode) + " after a complete install.";

        if (e.singleInstance)
            text += " Only one of its installers runs at a time.";

        if (e.installDelayMs > 0)
            text += " Its installer takes " + seconds (e.installDelayMs) + ".";

        if (e.uninstallDelayMs > 0)
            text += " Its uninstaller removes it " + seconds (e.uninstallDelayMs) + " after it ended.";

        if (e.uninstallHangs)
            text += " Its uninstaller never removes it.";

        if (e.receipt == "hkcu")
            text += " It leaves a receipt for the current user only.";
        else if (e.receipt == "manifest")
            text += " It is known from a manifest file only.";

        return text;
    }

    /** A catalogue entry for a product that only the list knows. */
    Json productFor (const SampleInstallers::Entry& e)
    {
        const bool app = e.kind == "app";
        const auto kind = e.test ? (app ? texts ("Test application", "Aplikacja testowa") : texts ("Test plug-in", "Wtyczka testowa"))
                                 : (app ? texts ("Application", "Aplikacja") : texts ("Plug-in", "Wtyczka"));
        const auto category = e.test ? Json { { "key", "tests" }, { "name", texts ("Tests", "Testy") } }
                                     : Json { { "key", "other" }, { "name", texts ("Other", "Inne") } };

        return Json { { "code", e.product },
                      { "slug", e.product },
                      { "type", app ? "app" : "plugin" },
                      { "status", "" },
                      { "name", e.name },
                      { "full_name", "Orlvane " + e.name },
                      { "kind", kind },
                      { "category", category },
                      { "summary", summaryOf (e) },
                      { "image", e.product + ".png" },
                      { "accent", "#8d99ae" } };
    }

    /** The entry to offer: an ordinary one before a test one, then the newest, then the plainer text. */
    bool isPreferred (const SampleInstallers::Entry& a, const SampleInstallers::Entry& b)
    {
        if (a.test != b.test)
            return ! a.test;

        if (const auto c = SampleInstallers::compareVersions (a.version, b.version); c != 0)
            return c > 0;

        return a.version.size() < b.version.size();
    }

    /** Offers the entries of one product and platform in the definition. */
    void applyReleases (Json& definition, const std::string& platform, const std::vector<const SampleInstallers::Entry*>& group)
    {
        const SampleInstallers::Entry* newest = nullptr;

        for (const auto* e : group)
            if (newest == nullptr || isPreferred (*e, *newest))
                newest = e;

        auto& releases = definition["releases"];

        if (! releases.is_object())
            releases = Json::object();

        const auto* oldRelease = member (releases, platform.c_str());
        const auto old = oldRelease != nullptr && oldRelease->is_object() ? *oldRelease : Json::object();
        const bool sameVersion = textOr (old, "version") == newest->version;
        const bool published = boolOr (old, "published", true);
        const auto* oldNotes = member (old, "notes");

        // the catalogue's texts stay with the version they were written for
        releases[platform] = Json { { "version", newest->version },
                                    { "date", textOr (old, "date") },
                                    { "published", published },
                                    { "notes", sameVersion && oldNotes != nullptr ? *oldNotes : Json::array() },
                                    { "file", newest->fileName } };

        const auto listed = [&group] (const std::string& version)
        {
            return std::any_of (group.begin(), group.end(), [&version] (const auto* e)
                                { return e->version == version; });
        };

        auto& others = definition["other_releases"];

        if (! others.is_object())
            others = Json::object();

        Json list = Json::array();

        if (const auto* kept = member (others, platform.c_str()); kept != nullptr && kept->is_array())
            for (const auto& item : *kept)
                if (! listed (textOr (item, "version")))
                    list.push_back (item);

        for (const auto* e : group)
            if (e != newest)
                list.push_back (Json { { "version", e->version }, { "date", "" }, { "published", published }, { "notes", Json::array() }, { "file", e->fileName } });

        others[platform] = list;
    }

    /** The dotted numbers of a version, each without leading zeros. */
    std::vector<std::string> versionPieces (const std::string& version)
    {
        std::vector<std::string> pieces;
        std::string digits;

        for (const auto c : version)
            if ((c >= '0' && c <= '9') || c == '.')
                digits += c;

        if (digits.empty())
            return pieces;

        std::size_t start = 0;

        for (;;)
        {
            const auto dot = digits.find ('.', start);
            auto piece = digits.substr (start, dot == std::string::npos ? std::string::npos : dot - start);
            piece.erase (0, std::min (piece.find_first_not_of ('0'), piece.size()));
            pieces.push_back (piece);

            if (dot == std::string::npos)
                return pieces;

            start = dot + 1;
        }
    }
} // namespace

int SampleInstallers::compareVersions (const std::string& a, const std::string& b)
{
    const auto x = versionPieces (a), y = versionPieces (b);

    for (std::size_t i = 0; i < std::max (x.size(), y.size()); ++i)
    {
        const auto p = i < x.size() ? x[i] : std::string(), q = i < y.size() ? y[i] : std::string();

        // numbers of any length: the longer one is larger, else the digits decide
        if (p.size() != q.size())
            return p.size() < q.size() ? -1 : 1;

        if (p != q)
            return p < q ? -1 : 1;
    }

    return 0;
}

std::string SampleInstallers::read (const std::string& path, SampleInstallers& result)
{
    const auto text = readWholeFile (path);

    if (! text)
        return "cannot read the list of sample installers " + path;

    const auto list = parseJson (*text);
    const auto* items = member (list, "installers");

    if (items == nullptr || ! items->is_array())
        return path + " is not a list of sample installers (an object with the array \"installers\")";

    if (items->empty())
        return path + " lists no installers";

    SampleInstallers installers;
    std::set<std::string> fileNames, releases;

    for (std::size_t i = 0; i < items->size(); ++i)
    {
        const auto& item = (*items)[i];
        auto where = path + ": entry " + std::to_string (i + 1);

        if (! item.is_object())
            return where + " is not an object";

        Entry e;
        e.product = textOr (item, "product");
        e.name = textOr (item, "name");
        e.version = textOr (item, "version");
        e.platform = textOr (item, "platform", "windows");
        e.kind = textOr (item, "kind");
        e.receipt = textOr (item, "receipt");
        e.fileName = textOr (item, "file_name");
        e.file = textOr (item, "file");
        e.exitCode = wholeNumberOr (item, "exit_code", 0);
        e.installDelayMs = wholeNumberOr (item, "install_delay_ms", 0);
        e.uninstallDelayMs = wholeNumberOr (item, "uninstall_delay_ms", 0);
        e.singleInstance = boolOr (item, "single_instance", false);
        e.uninstallHangs = boolOr (item, "uninstall_hangs", false);
        where += " (" + (e.fileName.empty() ? e.product : e.fileName) + ")";

        // whether a product is for tests decides who sees it, so it must be plain
        if (const auto* test = member (item, "test"); test != nullptr)
        {
            if (! test->is_boolean())
                return where + ": \"test\" must be true or false";

            e.test = test->get<bool>();
        }

        if (! isProductCode (e.product))
            return where + ": \"product\" must be a product code (1 to 64 characters of a-z, 0-9 and -)";

        if (e.name.empty())
            return where + ": \"name\" is missing";

        if (! isVersion (e.version))
            return where + ": \"version\" must be 1 to 32 characters of letters, digits, \".\", \"+\" and \"-\"";

        if (! isPlatformWord (e.platform))
            return where + ": \"platform\" must be a lower-case word such as windows";

        if (e.kind != "plugin" && e.kind != "app" && e.kind != "manager")
            return where + ": \"kind\" must be plugin, app or manager";

        if (! isServableFileName (e.fileName) || (e.platform == "windows" && ! endsWithExe (e.fileName)))
            return where + ": \"file_name\" must be a plain installer name (letters, digits, blanks and ._-()+, ending in .exe)";

        if (! isFullPath (e.file))
            return where + ": \"file\" must be the full path of the installer";

        struct stat info
        {
        };

        if (::stat (e.file.c_str(), &info) != 0 || ! S_ISREG (info.st_mode))
            return where + ": the installer " + e.file + " is missing (build the windows preset's sample_installers first)";

        if (info.st_size == 0)
            return where + ": the installer " + e.file + " is empty";

        if (! fileNames.insert (e.fileName).second)
            return where + ": the file name " + e.fileName + " is listed twice";

        if (! releases.insert (e.product + "\n" + e.platform + "\n" + e.version).second)
            return where + ": " + e.product + " " + e.version + " for " + e.platform + " is listed twice";

        installers.entries.push_back (std::move (e));
    }

    result = std::move (installers);
    return {};
}

std::string SampleInstallers::copyInto (const std::string& filesFolder) const
{
    if (auto error = makeFolders (filesFolder); ! error.empty())
        return error;

    for (const auto& e : entries)
    {
        const auto target = filesFolder + "/" + e.fileName;

        if (sameFileContent (e.file, target))
            continue;

        if (auto error = copyFileAtomically (e.file, target); ! error.empty())
            return error;
    }

    return {};
}

std::string SampleInstallers::applyTo (Json& catalog, bool testProducts, const std::string& dataFolder) const
{
    // a catalogue without its product list is reported by the loader as it is
    if (! catalog.is_object() || ! catalog.contains ("products") || ! catalog["products"].is_array())
        return {};

    std::vector<std::string> order;
    std::map<std::string, std::vector<const Entry*>> byProduct;

    for (const auto& e : entries)
    {
        if (e.test && ! testProducts)
            continue;

        if (byProduct.find (e.product) == byProduct.end())
            order.push_back (e.product);

        byProduct[e.product].push_back (&e);
    }

    const auto* manager = member (catalog, "dorva");
    const auto managerCode = manager != nullptr ? textOr (*manager, "code") : std::string();

    for (const auto& code : order)
    {
        const auto& list = byProduct[code];
        const bool isManager = list.front()->kind == "manager";

        for (const auto* e : list)
            if ((e->kind == "manager") != isManager)
                return "the sample installers list " + code + " both as the program itself and as a product";

        Json* definition = nullptr;

        if (isManager)
        {
            auto& dorva = catalog["dorva"];

            if (! dorva.is_object())
                dorva = Json { { "code", code }, { "name", list.front()->name } };
            else if (textOr (dorva, "code") != code)
                return "the sample installers of the program are for " + code + ", but catalog.json calls the program " + textOr (dorva, "code");

            definition = &dorva;
        }
        else
        {
            if (code == managerCode)
                return "the sample installers list " + code + " as a product, but catalog.json has it as the program itself";

            for (auto& p : catalog["products"])
                if (p.is_object() && textOr (p, "code") == code)
                    definition = &p;

            if (definition == nullptr)
            {
                const auto& first = *list.front();
                catalog["products"].push_back (productFor (first));
                definition = &catalog["products"].back();
                const auto picture = dataFolder + "/pictures/" + code + ".png";

                if (! fileExists (picture))
                {
                    if (auto error = makeFolders (dataFolder + "/pictures"); ! error.empty())
                        return error;

                    const auto style = (int) (std::hash<std::string>() (code) % 8);

                    if (auto error = writeFileAtomically (picture, demoPicture ("#8d99ae", style, picture)); ! error.empty())
                        return error;
                }
            }
        }

        std::map<std::string, std::vector<const Entry*>> byPlatform;

        for (const auto* e : list)
            byPlatform[e->platform].push_back (e);

        for (const auto& [platform, group] : byPlatform)
            applyReleases (*definition, platform, group);
    }

    return {};
}
} // namespace orlvane::vendor
