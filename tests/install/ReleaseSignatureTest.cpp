#include "base/ReleaseSignature.h"
#include "base/crypto/Ed25519.h"

#include "SignedRelease.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct Release
{
    juce::String productCode, platform, version, sha256;
    juce::int64 size;
    juce::String signature;
    std::int32_t keyId;
};

juce::MemoryBlock fromBase64Url (const juce::String& text)
{
    juce::MemoryOutputStream out;
    auto standard = text.replaceCharacter ('-', '+').replaceCharacter ('_', '/');

    while (standard.length() % 4 != 0)
        standard += "=";

    juce::Base64::convertFromBase64 (out, standard);
    return out.getMemoryBlock();
}

juce::String toBase64Url (const void* data, size_t size)
{
    return juce::Base64::toBase64 (data, size).replaceCharacter ('+', '-').replaceCharacter ('/', '_').removeCharacters ("=");
}

// The RFC 8032 TEST 1 key pair signed this release (its secret key is public), so the
// signature below is fixed whatever key this build was made with.
const std::vector<dorva::ReleaseKey> rfcKeyTable {
    { 3, { 0xd7, 0x5a, 0x98, 0x01, 0x82, 0xb1, 0x0a, 0xb7, 0xd5, 0x4b, 0xfe, 0xd3, 0xc9, 0x64, 0x07, 0x3a, 0x0e, 0xe1, 0x72, 0xf3, 0xda, 0xa6, 0x23, 0x25, 0xaf, 0x02, 0x1a, 0x68, 0xf7, 0x07, 0x51, 0x1a } },
};

const Release rfcSignedRelease {
    "orlvane-pulse",
    "windows",
    "2.4.1",
    "bbcda61d08dce6e71326dc5fdf250bb5c45c15c7c2f9bf75ffc3b7263d432f47",
    48234567,
    "Tw4dfMjZah6bnJnIzw5o7NnUd2AVhI4gw_6EagqvhmERn0_agkIsi8yHIjU8ZSfSkkiv54b4l3n3FtPXKRtRAg",
    3
};

bool check (const Release& r, const std::vector<dorva::ReleaseKey>& keys)
{
    return dorva::checkReleaseSignature (r.productCode, r.platform, r.version, r.sha256, r.size, r.signature, r.keyId, keys);
}

Release changed (const std::function<void (Release&)>& change)
{
    auto r = rfcSignedRelease;
    change (r);
    return r;
}
} // namespace

TEST (ReleaseSignature, MessageText)
{
    EXPECT_EQ (dorva::releaseMessage ("orlvane-pulse", "windows", "2.4.1-beta+3", "ABCDEF0123456789", 5000000000LL),
               "orlvane-release\n1\norlvane-pulse\nwindows\n2.4.1-beta+3\nabcdef0123456789\n5000000000");
    EXPECT_EQ (dorva::releaseMessage ("a", "windows", "1", "00", 0), "orlvane-release\n1\na\nwindows\n1\n00\n0");
}

TEST (ReleaseSignature, ChecksEveryFieldAndTheSignatureEncoding)
{
    const auto signatureBytes = fromBase64Url (rfcSignedRelease.signature);
    ASSERT_EQ (signatureBytes.getSize(), 64u);

    juce::MemoryBlock longer (signatureBytes);
    longer.append ("\0", 1);

    const auto& good = rfcSignedRelease.signature;
    const auto otherCharacter = good.substring (0, 10) + (good[10] == 'A' ? "B" : "A") + good.substring (11);

    const struct
    {
        const char* name;
        Release release;
        bool valid;
    } cases[] = {
        { "as signed", rfcSignedRelease, true },
        { "SHA-256 in upper case", changed ([] (Release& r)
                                            { r.sha256 = r.sha256.toUpperCase(); }),
          true },

        { "signature with a trailing =", changed ([] (Release& r)
                                                  { r.signature << "="; }),
          false },
        { "signature padded with ==", changed ([] (Release& r)
                                               { r.signature << "=="; }),
          false },
        { "signature in the standard alphabet (/)", changed ([] (Release& r)
                                                             { r.signature = r.signature.replaceCharacter ('_', '/'); }),
          false },
        { "signature holding +", changed ([] (Release& r)
                                          { r.signature = "+" + r.signature.substring (1); }),
          false },
        { "signature of 63 bytes", changed ([&] (Release& r)
                                            { r.signature = toBase64Url (signatureBytes.getData(), 63); }),
          false },
        { "signature of 65 bytes", changed ([&] (Release& r)
                                            { r.signature = toBase64Url (longer.getData(), 65); }),
          false },
        { "signature with unused bits set in its last character",
          changed ([] (Release& r)
                   { r.signature = r.signature.dropLastCharacters (1) + "h"; }),
          false },
        { "signature with one character changed", changed ([&] (Release& r)
                                                           { r.signature = otherCharacter; }),
          false },
        { "empty signature", changed ([] (Release& r)
                                      { r.signature = {}; }),
          false },
        { "signature over 200 characters", changed ([] (Release& r)
                                                    { r.signature = juce::String::repeatedString (r.signature, 3); }),
          false },

        { "key id 0", changed ([] (Release& r)
                               { r.keyId = 0; }),
          false },
        { "negative key id", changed ([] (Release& r)
                                      { r.keyId = -3; }),
          false },
        { "key id not in the table", changed ([] (Release& r)
                                              { r.keyId = 1; }),
          false },

        { "SHA-256 of 63 characters", changed ([] (Release& r)
                                               { r.sha256 = r.sha256.dropLastCharacters (1); }),
          false },
        { "other SHA-256", changed ([] (Release& r)
                                    { r.sha256 = r.sha256.replaceCharacter ('b', 'c'); }),
          false },
        { "negative size", changed ([] (Release& r)
                                    { r.size = -1; }),
          false },
        { "other size", changed ([] (Release& r)
                                 { r.size += 1; }),
          false },
        { "product code with an upper-case letter", changed ([] (Release& r)
                                                             { r.productCode = "orlvane-Pulse"; }),
          false },
        { "other product code", changed ([] (Release& r)
                                         { r.productCode = "orlvane-pulsar"; }),
          false },
        { "invalid version", changed ([] (Release& r)
                                      { r.version = "2.4.1 "; }),
          false },
        { "other version", changed ([] (Release& r)
                                    { r.version = "2.4.2"; }),
          false },
        { "other platform", changed ([] (Release& r)
                                     { r.platform = "macos"; }),
          false },
        { "platform word in capitals", changed ([] (Release& r)
                                                { r.platform = "Windows"; }),
          false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (check (c.release, rfcKeyTable), c.valid) << c.name;

    EXPECT_FALSE (check (rfcSignedRelease, {})) << "an empty key table";
}

TEST (ReleaseSignature, AReleaseSignedForAnotherPlatformIsRefused)
{
    // signed by the same key for "macos": a good signature, over the message of a release that
    // is not for this platform
    auto other = rfcSignedRelease;
    other.platform = "macos";
    other.signature = "Dkmdw4k5OzMX9-ev6ZT_9SVwhD6mU5ojo6E2C_yhbEs2QT2jwtoJxBCwKP7N1WsNVZkXlgdyT4sIETOhkE_cBQ";

    const auto message = dorva::releaseMessage (other.productCode, other.platform, other.version, other.sha256, other.size).toStdString();
    const auto signature = fromBase64Url (other.signature);
    ASSERT_EQ (signature.getSize(), 64u);
    ASSERT_TRUE (dorva::verifyEd25519 (rfcKeyTable[0].publicKey.data(), reinterpret_cast<const std::uint8_t*> (message.data()), message.size(), static_cast<const std::uint8_t*> (signature.getData())))
        << "the signature itself holds";

    EXPECT_FALSE (check (other, rfcKeyTable));
    EXPECT_TRUE (check (rfcSignedRelease, rfcKeyTable));
}

TEST (ReleaseSignature, ReleaseSignedWithTheBuildsKey)
{
    namespace signedRelease = dorva::test::signedRelease;

    if (juce::String (signedRelease::signature).isEmpty())
        GTEST_SKIP() << "this build has no private key for its release key";

    EXPECT_TRUE (dorva::checkReleaseSignature (signedRelease::productCode, dorva::platformName, signedRelease::version, signedRelease::sha256, signedRelease::size, signedRelease::signature, 1));

    // the same signature by a key the program does not hold
    EXPECT_FALSE (dorva::checkReleaseSignature (signedRelease::productCode, dorva::platformName, signedRelease::version, signedRelease::sha256, signedRelease::size, signedRelease::signature, 1, { { 1, rfcKeyTable[0].publicKey } }));
}
