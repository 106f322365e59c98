#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

namespace orlvane::vendor
{
/** The whole file, or none when it cannot be read. */
std::optional<std::string> readWholeFile (const std::string& path);

/** Replaces the file whole: a temporary file beside it, flushed, then renamed over it. Returns
    an error text, empty on success.
*/
std::string writeFileAtomically (const std::string& path, const std::string& content, mode_t mode = 0644);

/** Copies the file over another whole, in blocks (installers may be larger than the memory
    wants to hold), the way writeFileAtomically replaces one. Returns an error text, empty on
    success.
*/
std::string copyFileAtomically (const std::string& from, const std::string& to, mode_t mode = 0644);

/** Whether both files can be read and hold the same bytes, compared in blocks. */
bool sameFileContent (const std::string& a, const std::string& b);

/** Appends and flushes. Returns an error text, empty on success. */
std::string appendToFile (const std::string& path, const std::string& content, mode_t mode = 0600);

/** Makes the folder and its parents. Returns an error text, empty on success. */
std::string makeFolders (const std::string& path, mode_t mode = 0755);

bool fileExists (const std::string& path);
bool isFolder (const std::string& path);
} // namespace orlvane::vendor
