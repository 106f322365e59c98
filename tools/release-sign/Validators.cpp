#include "Validators.h"

namespace orlvane::vendor
{
namespace
{
    const char* const digits = "0123456789";
    const char* const lowerHexDigits = "0123456789abcdef";
    const char* const productCodeCharacters = "abcdefghijklmnopqrstuvwxyz0123456789-";
    const char* const versionCharacters = "0123456789.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-";
    const char* const platformCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
    const char* const fileNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._- ()+";

    bool isWord (const std::string& text, std::size_t maxLength, const char* allowed)
    {
        return ! text.empty() && text.size() <= maxLength && onlyCharacters (text, allowed);
    }
} // namespace

bool onlyCharacters (const std::string& text, const char* allowed)
{
    return text.find_first_not_of (allowed) == std::string::npos;
}

bool isDigits (const std::string& text, std::size_t maxLength)
{
    return isWord (text, maxLength, digits);
}

bool isLowerHex (const std::string& text, std::size_t length)
{
    return text.size() == length && onlyCharacters (text, lowerHexDigits);
}

bool isProductCode (const std::string& code)
{
    return isWord (code, 64, productCodeCharacters);
}

bool isVersion (const std::string& version)
{
    return isWord (version, 32, versionCharacters);
}

bool isPlatformWord (const std::string& word)
{
    return isWord (word, 32, platformCharacters);
}

bool isMachineId (const std::string& machine)
{
    return isLowerHex (machine, 64);
}

bool isServableFileName (const std::string& name)
{
    return isWord (name, 128, fileNameCharacters) && name.find ("..") == std::string::npos
           && name.front() != '.' && name.front() != ' ' && name.back() != '.' && name.back() != ' ';
}
} // namespace orlvane::vendor
