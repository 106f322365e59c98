#include "ReleaseSignature.h"

#include "BuildConfig.h"
#include "ValidationRules.h"
#include "base/crypto/Ed25519.h"

#include <algorithm>

namespace dorva
{
namespace
{
    constexpr std::size_t signatureSize = 64;

    int base64Value (juce::juce_wchar c) noexcept
    {
        if (c >= 'A' && c <= 'Z')
            return (int) (c - 'A');
        if (c >= 'a' && c <= 'z')
            return (int) (c - 'a') + 26;
        if (c >= '0' && c <= '9')
            return (int) (c - '0') + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    }

    /** Strict standard Base64 (RFC 4648, section 4): whole groups of four, "=" only as the padding
    of the last group, and unused bits of the last character zero, so that one byte string has
    exactly one accepted text. False for anything else.
*/
    bool decodeBase64 (const juce::String& text, std::vector<std::uint8_t>& result)
    {
        const auto length = text.length();

        if (length % 4 != 0)
            return false;

        result.clear();
        auto p = text.getCharPointer();

        for (int group = 0; group < length / 4; ++group)
        {
            const bool last = group == length / 4 - 1;
            int values[4];
            int padding = 0;

            for (auto& value : values)
            {
                const auto c = p.getAndAdvance();

                if (c == '=' && last)
                {
                    ++padding;
                    value = 0;
                    continue;
                }

                value = padding > 0 ? -1 : base64Value (c);

                if (value < 0)
                    return false;
            }

            if (padding > 2)
                return false;

            const auto bits = (std::uint32_t) ((values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3]);

            if ((padding == 1 && (bits & 0xff) != 0) || (padding == 2 && (bits & 0xffff) != 0))
                return false;

            result.push_back ((std::uint8_t) (bits >> 16));

            if (padding < 2)
                result.push_back ((std::uint8_t) (bits >> 8));

            if (padding < 1)
                result.push_back ((std::uint8_t) bits);
        }

        return true;
    }

    juce::String toAsciiLowerCase (const juce::String& text)
    {
        juce::String result;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            result += (c >= 'A' && c <= 'Z') ? (juce::juce_wchar) (c + ('a' - 'A')) : c;
        }

        return result;
    }
} // namespace

const std::vector<ReleaseKey>& releaseKeys()
{
    static const std::vector<ReleaseKey> keys = []
    {
        std::vector<ReleaseKey> table;

        for (const auto& entry : buildconfig::releaseKeyTable)
            table.push_back ({ entry.id, entry.publicKey });

        return table;
    }();

    return keys;
}

juce::String releaseMessage (const juce::String& productCode,
                             const juce::String& platform,
                             const juce::String& version,
                             const juce::String& sha256,
                             juce::int64 size)
{
    return "orlvane-release\n1\n" + productCode + "\n" + platform + "\n" + version + "\n"
           + toAsciiLowerCase (sha256) + "\n" + juce::String (size);
}

bool checkReleaseSignature (const juce::String& productCode,
                            const juce::String& platform,
                            const juce::String& version,
                            const juce::String& sha256,
                            juce::int64 size,
                            const juce::String& signature,
                            std::int32_t keyId)
{
    return checkReleaseSignature (productCode, platform, version, sha256, size, signature, keyId, releaseKeys());
}

bool checkReleaseSignature (const juce::String& productCode,
                            const juce::String& platform,
                            const juce::String& version,
                            const juce::String& sha256,
                            juce::int64 size,
                            const juce::String& signature,
                            std::int32_t keyId,
                            const std::vector<ReleaseKey>& keys)
{
    if (! isValidProductCode (productCode) || ! isValidVersion (version)
        || ! isSha256Hex (toAsciiLowerCase (sha256)) || size < 0
        || platform != platformName || keyId <= 0)
        return false;

    if (signature.isEmpty() || signature.length() > 200
        || ! signature.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"))
        return false;

    auto standard = signature.replaceCharacter ('-', '+').replaceCharacter ('_', '/');

    while (standard.length() % 4 != 0)
        standard += "=";

    std::vector<std::uint8_t> signatureBytes;

    if (! decodeBase64 (standard, signatureBytes) || signatureBytes.size() != signatureSize)
        return false;

    const auto key = std::find_if (keys.begin(), keys.end(), [keyId] (const ReleaseKey& k)
                                   { return k.keyId == keyId; });

    if (key == keys.end())
        return false;

    const auto message = releaseMessage (productCode, platform, version, sha256, size);
    const auto* messageBytes = message.toRawUTF8();

    return verifyEd25519 (key->publicKey.data(),
                          reinterpret_cast<const std::uint8_t*> (messageBytes),
                          message.getNumBytesAsUTF8(),
                          signatureBytes.data());
}
} // namespace dorva
