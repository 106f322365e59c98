#pragma once

#include <string>

namespace orlvane::vendor
{
/** Fills an empty data folder with the demo catalogue: catalog.json, accounts.json, a placeholder
    installer file per release, a generated picture per product and a copy of the release key.
    A folder that already has a catalog.json is left exactly as it is. Returns an error text,
    empty on success.
*/
std::string makeDemoData (const std::string& dataFolder, const std::string& releaseKeyPath);

/** A product picture drawn from its accent colour ("#rrggbb") and a style number: the bytes of
    a JPEG file when the file name ends with ".jpg" or ".jpeg", of a GIF for ".gif", else of a PNG. */
std::string demoPicture (const std::string& accent, int style, const std::string& fileName);

/** Deterministic placeholder contents for an installer file, served while the windows build's
    sample installers are not given to the server.
*/
std::string placeholderInstaller (const std::string& fileName, std::size_t size);
} // namespace orlvane::vendor
