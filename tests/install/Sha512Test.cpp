#include "base/crypto/Sha512.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
std::string toHex (const dorva::Sha512::Digest& digest)
{
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0).toStdString();
}

std::vector<std::uint8_t> countingBytes (std::size_t size)
{
    std::vector<std::uint8_t> bytes (size);

    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = (std::uint8_t) i;

    return bytes;
}

// FIPS 180-4 example messages (NIST CSRC examples).
struct KnownDigest
{
    const char* name;
    std::string message;
    const char* digest;
};

const KnownDigest nistExamples[] = {
    { "empty", "", "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
                   "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e" },
    { "abc", "abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f" },
    { "896-bit, two blocks",
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
      "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
      "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
      "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909" },
};
} // namespace

TEST (Sha512, NistExampleMessages)
{
    for (const auto& example : nistExamples)
        EXPECT_EQ (toHex (dorva::sha512 (example.message.data(), example.message.size())), example.digest)
            << example.name;
}

TEST (Sha512, OneMillionLetters)
{
    const std::string thousand (1000, 'a');
    dorva::Sha512 hasher;

    for (int i = 0; i < 1000; ++i)
        hasher.update (thousand.data(), thousand.size());

    EXPECT_EQ (toHex (hasher.finish()),
               "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
               "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b");
}

TEST (Sha512, LengthsAroundThePaddingBoundary)
{
    // 111 bytes leave just room for the padding; from 112 on it needs a further block.
    // Bytes 0, 1, 2, ...; digests from an independent implementation.
    const struct
    {
        std::size_t size;
        const char* digest;
    } cases[] = {
        { 111, "a1a111449b198d9b1f538bad7f3fc1022b3a5b1a5e90a0bc860de8512746cbc3"
               "1599e6c834de3a3235327af0b51ff57bf7acf1974a73014d9c3953812edc7c8d" },
        { 127, "eab89674feaa34e27aebeeff3c0a4d70070bb872d5e9f186cf1dbbdee517b6e3"
               "5724d629ff025a5b07185e911ada7e3c8acf830aa0e4f71777bd2d44f504f7f0" },
        { 128, "1dffd5e3adb71d45d2245939665521ae001a317a03720a45732ba1900ca3b835"
               "1fc5c9b4ca513eba6f80bc7b1d1fdad4abd13491cb824d61b08d8c0e1561b3f7" },
        { 129, "1d9da57fbbdab09afb3506ab2d223d06109d65c1c8ad197f50138f714bc4c3f2"
               "fe5787922639c680acad1c651f955990425954ce2cba0c5cc83f2667d878eb0f" },
    };

    for (const auto& c : cases)
    {
        const auto bytes = countingBytes (c.size);
        EXPECT_EQ (toHex (dorva::sha512 (bytes.data(), bytes.size())), c.digest) << c.size << " bytes";
    }
}

TEST (Sha512, PiecesOfAnySizeGiveTheWholeMessagesDigest)
{
    const auto message = countingBytes (1000);
    const auto expected = dorva::sha512 (message.data(), message.size());

    for (const std::size_t piece : { 1, 7, 111, 112, 127, 128, 129, 300 })
    {
        dorva::Sha512 hasher;

        for (std::size_t offset = 0; offset < message.size(); offset += piece)
            hasher.update (message.data() + offset, std::min (piece, message.size() - offset));

        EXPECT_EQ (hasher.finish(), expected) << "pieces of " << piece;
    }
}

TEST (Sha512, FinishStartsANewMessage)
{
    dorva::Sha512 hasher;
    hasher.update ("unrelated", 9);
    hasher.finish();
    hasher.update ("abc", 3);

    EXPECT_EQ (hasher.finish(), dorva::sha512 ("abc", 3));
}
