#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// The vendor signs every installer release with Ed25519 over its product code, platform,
// version, SHA-256 and size; the program accepts a download only with a valid signature.
namespace dorva
{
/** The platform word: sent in download requests, expected in the answers, part of the signed text. */
inline constexpr const char* platformName = "windows";

/** One release public key and the id that releases name it by ("signature_kid"). */
struct ReleaseKey
{
    std::int32_t keyId;
    std::array<std::uint8_t, 32> publicKey;
};

/** The release keys compiled into the program. */
const std::vector<ReleaseKey>& releaseKeys();

/** The text the vendor signs for a release: the lines "orlvane-release", "1", the product code,
    the platform word, the version, the SHA-256 in lower case and the size in decimal, joined by
    line feeds with none after the last. The fields are taken as given (only the SHA-256 is
    lower-cased); checkReleaseSignature validates them before building the text.
*/
juce::String releaseMessage (const juce::String& productCode,
                             const juce::String& platform,
                             const juce::String& version,
                             const juce::String& sha256,
                             juce::int64 size);

/** True only when the fields are well formed and the signature (unpadded Base64url of the
    64 signature bytes) is a valid signature of their release message by the key with that id.
*/
bool checkReleaseSignature (const juce::String& productCode,
                            const juce::String& platform,
                            const juce::String& version,
                            const juce::String& sha256,
                            juce::int64 size,
                            const juce::String& signature,
                            std::int32_t keyId);

/** The same against a given key table instead of releaseKeys(). */
bool checkReleaseSignature (const juce::String& productCode,
                            const juce::String& platform,
                            const juce::String& version,
                            const juce::String& sha256,
                            juce::int64 size,
                            const juce::String& signature,
                            std::int32_t keyId,
                            const std::vector<ReleaseKey>& keys);
} // namespace dorva
