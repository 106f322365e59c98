#include "base/crypto/Ed25519.h"
#include "base/crypto/Sha512.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> fromHex (const juce::String& hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

bool verify (const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& signature)
{
    // the signature must be exactly 64 bytes; other lengths are refused before verification
    if (key.size() != 32 || signature.size() != 64)
        return false;

    return dorva::verifyEd25519 (key.data(), message.data(), message.size(), signature.data());
}

struct Vector
{
    const char* name;
    const char* publicKey;
    std::vector<std::uint8_t> message;
    const char* signature;
};

std::vector<std::uint8_t> shaOfAbc()
{
    const auto digest = dorva::sha512 ("abc", 3);
    return { digest.begin(), digest.end() };
}

// RFC 8032, section 7.1.
const Vector rfcVectors[] = {
    { "TEST 1",
      "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
      {},
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
    { "TEST 2",
      "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c",
      fromHex ("72"),
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
    { "TEST 3",
      "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025",
      fromHex ("af82"),
      "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
    { "TEST 1024",
      "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
      fromHex (
          "08b8b2b733424243760fe426a4b54908632110a66c2f6591eabd3345e3e4eb98fa6e264bf09efe12ee50f8f54e9f77b1"
          "e355f6c50544e23fb1433ddf73be84d879de7c0046dc4996d9e773f4bc9efe5738829adb26c81b37c93a1b270b20329d"
          "658675fc6ea534e0810a4432826bf58c941efb65d57a338bbd2e26640f89ffbc1a858efcb8550ee3a5e1998bd177e93a"
          "7363c344fe6b199ee5d02e82d522c4feba15452f80288a821a579116ec6dad2b3b310da903401aa62100ab5d1a36553e"
          "06203b33890cc9b832f79ef80560ccb9a39ce767967ed628c6ad573cb116dbefefd75499da96bd68a8a97b928a8bbc10"
          "3b6621fcde2beca1231d206be6cd9ec7aff6f6c94fcd7204ed3455c68c83f4a41da4af2b74ef5c53f1d8ac70bdcb7ed1"
          "85ce81bd84359d44254d95629e9855a94a7c1958d1f8ada5d0532ed8a5aa3fb2d17ba70eb6248e594e1a2297acbbb39d"
          "502f1a8c6eb6f1ce22b3de1a1f40cc24554119a831a9aad6079cad88425de6bde1a9187ebb6092cf67bf2b13fd65f270"
          "88d78b7e883c8759d2c4f5c65adb7553878ad575f9fad878e80a0c9ba63bcbcc2732e69485bbc9c90bfbd62481d9089b"
          "eccf80cfe2df16a2cf65bd92dd597b0707e0917af48bbb75fed413d238f5555a7a569d80c3414a8d0859dc65a46128ba"
          "b27af87a71314f318c782b23ebfe808b82b0ce26401d2e22f04d83d1255dc51addd3b75a2b1ae0784504df543af8969b"
          "e3ea7082ff7fc9888c144da2af58429ec96031dbcad3dad9af0dcbaaaf268cb8fcffead94f3c7ca495e056a9b47acdb7"
          "51fb73e666c6c655ade8297297d07ad1ba5e43f1bca32301651339e22904cc8c42f58c30c04aafdb038dda0847dd988d"
          "cda6f3bfd15c4b4c4525004aa06eeff8ca61783aacec57fb3d1f92b0fe2fd1a85f6724517b65e614ad6808d6f6ee34df"
          "f7310fdc82aebfd904b01e1dc54b2927094b2db68d6f903b68401adebf5a7e08d78ff4ef5d63653a65040cf9bfd4aca7"
          "984a74d37145986780fc0b16ac451649de6188a7dbdf191f64b5fc5e2ab47b57f7f7276cd419c17a3ca8e1b939ae49e4"
          "88acba6b965610b5480109c8b17b80e1b7b750dfc7598d5d5011fd2dcc5600a32ef5b52a1ecc820e308aa342721aac09"
          "43bf6686b64b2579376504ccc493d97e6aed3fb0f9cd71a43dd497f01f17c0e2cb3797aa2a2f256656168e6c496afc5f"
          "b93246f6b1116398a346f1a641f3b041e989f7914f90cc2c7fff357876e506b50d334ba77c225bc307ba537152f3f161"
          "0e4eafe595f6d9d90d11faa933a15ef1369546868a7f3a45a96768d40fd9d03412c091c6315cf4fde7cb68606937380d"
          "b2eaaa707b4c4185c32eddcdd306705e4dc1ffc872eeee475a64dfac86aba41c0618983f8741c5ef68d3a101e8a3b8ca"
          "c60c905c15fc910840b94c00a0b9d0"),
      "0aab4c900501b3e24d7cdf4663326a3a87df5e4843b2cbdb67cbf6e460fec350aa5371b1508f9f4528ecea23c436d94b5e8fcd4f681e30a6ac00a9704a188a03" },
    { "TEST SHA(abc)",
      "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
      shaOfAbc(),
      "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704" },
};
} // namespace

TEST (Ed25519, RfcVectorsVerify)
{
    for (const auto& v : rfcVectors)
        EXPECT_TRUE (verify (fromHex (v.publicKey), v.message, fromHex (v.signature))) << v.name;
}

TEST (Ed25519, RfcVectorsRefuseChangedBits)
{
    for (const auto& v : rfcVectors)
    {
        const auto key = fromHex (v.publicKey);
        const auto signature = fromHex (v.signature);

        for (const int bit : { 0, 9, 100, 254, 255, 256, 300, 511 })
        {
            auto changed = signature;
            changed[(size_t) bit / 8] ^= (std::uint8_t) (1 << (bit % 8));
            EXPECT_FALSE (verify (key, v.message, changed)) << v.name << ", signature bit " << bit;
        }

        for (const int bit : { 0, 77, 255 })
        {
            auto changed = key;
            changed[(size_t) bit / 8] ^= (std::uint8_t) (1 << (bit % 8));
            EXPECT_FALSE (verify (changed, v.message, signature)) << v.name << ", key bit " << bit;
        }

        if (! v.message.empty())
        {
            auto changed = v.message;
            changed.back() ^= 0x80;
            EXPECT_FALSE (verify (key, changed, signature)) << v.name << ", message";
        }

        auto longer = v.message;
        longer.push_back (0);
        EXPECT_FALSE (verify (key, longer, signature)) << v.name << ", message with a byte appended";
    }
}

TEST (Ed25519, EncodingsAreCheckedNotJustTheGroupEquation)
{
    // With the neutral point as key, R = [S]B holds for every message, which isolates the
    // decoding rules: each refused row would pass a verifier that reduces or decodes leniently.
    const juce::String identity ("0100000000000000000000000000000000000000000000000000000000000000");
    const juce::String base ("5866666666666666666666666666666666666666666666666666666666666666");
    const juce::String zero ("0000000000000000000000000000000000000000000000000000000000000000");
    const juce::String one (identity);
    const juce::String order ("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    const juce::String orderPlusOne ("eed3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

    const struct
    {
        const char* name;
        juce::String key, r, s;
        bool valid;
    } cases[] = {
        { "R = B, S = 1", identity, base, one, true },
        { "R = neutral point, S = 0", identity, identity, zero, true },
        { "key y = p + 1 (the neutral point, not canonical)",
          "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
          base,
          one,
          false },
        // y = 0 read leniently: a point of order 4, and this message's k is a multiple of 4, so
        // a decoder that reduced y would accept the signature
        { "key y = p (zero, not canonical)",
          "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
          base,
          one,
          false },
        { "key y = 1 with the sign bit of x = 0 set",
          "0100000000000000000000000000000000000000000000000000000000000080",
          base,
          one,
          false },
        { "key y = 2, not on the curve",
          "0200000000000000000000000000000000000000000000000000000000000000",
          base,
          one,
          false },
        { "R y = p + 1 (the neutral point, not canonical)", identity, "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", zero, false },
        { "R = -B", identity, "58666666666666666666666666666666666666666666666666666666666666e6", one, false },
        { "S = L, equal to 0 modulo L", identity, identity, order, false },
        { "S = L + 1, equal to 1 modulo L", identity, base, orderPlusOne, false },
    };

    const std::vector<std::uint8_t> message { 'r', 'e', 'l', 'e', 'a', 's', 'e' };

    for (const auto& c : cases)
        EXPECT_EQ (verify (fromHex (c.key), message, fromHex (c.r + c.s)), c.valid) << c.name;
}

TEST (Ed25519, WycheproofVectors)
{
    // Only "valid" may verify. "invalid" and the merely "acceptable" (legal but discouraged
    // encodings, should a revision of the file list any) must be refused: a release check has no
    // reason to accept anything doubtful. Signatures of other lengths than 64 bytes count as refused.
    const juce::File file (ORLVANE_TEST_DATA_DIR "/ed25519_wycheproof.json");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    juce::var root;
    ASSERT_TRUE (juce::JSON::parse (file.loadFileAsString(), root).wasOk());

    const auto* groups = root["testGroups"].getArray();
    ASSERT_NE (groups, nullptr);
    ASSERT_FALSE (groups->isEmpty());

    for (const auto& group : *groups)
    {
        const auto key = fromHex (group["publicKey"]["pk"].toString());
        const auto* tests = group["tests"].getArray();
        ASSERT_NE (tests, nullptr);

        for (const auto& t : *tests)
        {
            const bool expected = t["result"].toString() == "valid";
            EXPECT_EQ (verify (key, fromHex (t["msg"].toString()), fromHex (t["sig"].toString())), expected)
                << "tcId " << (int) t["tcId"] << " (" << t["result"].toString() << "): " << t["comment"].toString();
        }
    }
}
