#pragma once

#include "Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orlvane::vendor
{
/** The installers that the windows build makes (its installers.json): real programs that the
    server serves in place of the catalogue's placeholder files.
*/
struct SampleInstallers
{
    struct Entry
    {
        std::string product, name, version, platform, kind; // kind: "plugin", "app" or "manager"
        std::string receipt; // "hklm", "hkcu" or "manifest"
        bool test = false; // for automated tests only
        std::int64_t exitCode = 0, installDelayMs = 0, uninstallDelayMs = 0;
        bool singleInstance = false, uninstallHangs = false;
        std::string fileName; // its name in files/
        std::string file; // where the build put it
    };

    std::vector<Entry> entries;

    /** Reads and checks the list, and that every file it names is there. Returns an error text. */
    static std::string read (const std::string& path, SampleInstallers& result);

    /** Copies each file into the folder under its file name (files that are already the same
        are left alone). Returns an error text.
    */
    std::string copyInto (const std::string& filesFolder) const;

    /** Makes the catalogue definition offer these installers: per product and platform the
        newest ordinary version becomes the release and the others "other_releases". The
        "manager" kind is the program itself ("dorva"). Products the catalogue does not have are
        added; test installers count only with testProducts. Pictures for added products go into
        dataFolder/pictures. Returns an error text.
    */
    std::string applyTo (Json& catalog, bool testProducts, const std::string& dataFolder) const;

    /** -1, 0 or 1 as version a is older than, the same as or newer than b: the dotted numbers only. */
    static int compareVersions (const std::string& a, const std::string& b);
};
} // namespace orlvane::vendor
