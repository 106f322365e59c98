#include "FileLinks.h"

#include "ReleaseSigning.h"
#include "Validators.h"

#include <sodium.h>

#include <cstdlib>

namespace orlvane::vendor
{
std::string percentEncoded (const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string result;

    for (const auto c : text)
    {
        const auto b = (unsigned char) c;

        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~')
        {
            result += c;
        }
        else
        {
            result += '%';
            result += digits[b >> 4];
            result += digits[b & 15];
        }
    }

    return result;
}

FileLinks::FileLinks (std::string o, std::int64_t lifetimeSeconds)
    : origin (std::move (o))
    , lifetime (lifetimeSeconds)
{
    // sodium_init may be called more than once and from any thread
    if (sodium_init() < 0)
        std::abort();

    crypto_auth_hmacsha256_keygen (key.data());
}

FileLinks::~FileLinks()
{
    sodium_memzero (key.data(), key.size());
}

std::string FileLinks::signatureOf (const std::string& fileName, const std::string& expires) const
{
    const auto message = "/files/" + fileName + "\n" + expires;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256 (mac, (const unsigned char*) message.data(), message.size(), key.data());
    return toBase64Url (mac, sizeof (mac));
}

std::string FileLinks::address (const std::string& fileName, std::int64_t now) const
{
    const auto expires = std::to_string (now + lifetime);
    return origin + "/files/" + percentEncoded (fileName) + "?expires=" + expires + "&signature=" + signatureOf (fileName, expires);
}

FileLinks::Verdict FileLinks::check (const std::string& fileName, const std::string& expires, const std::string& signature, std::int64_t now) const
{
    if (expires.empty() || signature.empty())
        return Verdict::missing;

    // the expiry is read only once the signature shows that this server wrote it
    const auto expected = signatureOf (fileName, expires);

    if (! isDigits (expires, 18) || signature.size() != expected.size() || sodium_memcmp (signature.data(), expected.data(), expected.size()) != 0)
        return Verdict::invalid;

    return std::stoll (expires) > now ? Verdict::valid : Verdict::expired;
}
} // namespace orlvane::vendor
