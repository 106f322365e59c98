#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orlvane::vendor
{
/** Every byte but the unreserved characters of RFC 3986 as %XX, so names with blanks make valid addresses. */
std::string percentEncoded (const std::string& text);

/** The addresses of installer files, which the server signs and which expire. The download
    endpoint hands one out after its checks (staff-only and unpublished releases for staff);
    the program then fetches the file with no session, so the address itself is the permission:
    origin/files/<name>?expires=<Unix seconds>&signature=<HMAC-SHA256 of "/files/<name>", a line
    feed and the expiry, unpadded Base64url>. The key is made afresh at each start, so a restart
    ends every address handed out before it.
*/
class FileLinks
{
public:
    FileLinks (std::string origin, std::int64_t lifetimeSeconds);
    ~FileLinks();

    FileLinks (const FileLinks&) = delete;
    FileLinks& operator= (const FileLinks&) = delete;

    /** The signed address of the file in files/, valid for the lifetime from now. */
    std::string address (const std::string& fileName, std::int64_t now) const;

    enum class Verdict
    {
        valid,
        missing, // no expiry or no signature
        invalid, // not signed by this server for this file and expiry
        expired,
    };

    /** Checks the query members of a request for the file (its name as decoded from the path). */
    Verdict check (const std::string& fileName, const std::string& expires, const std::string& signature, std::int64_t now) const;

private:
    std::string signatureOf (const std::string& fileName, const std::string& expires) const;

    std::string origin;
    std::int64_t lifetime;
    std::array<unsigned char, 32> key {};
};
} // namespace orlvane::vendor
