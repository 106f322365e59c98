#include "base/crypto/Sha256.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Engine = dorva::Sha256::Engine;

std::string toHex (const dorva::Sha256::Digest& digest)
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

std::vector<std::uint8_t> randomBytes (juce::Random& random, std::size_t size)
{
    std::vector<std::uint8_t> bytes (size);

    for (auto& b : bytes)
        b = (std::uint8_t) random.nextInt (256);

    return bytes;
}

std::string juceDigest (const std::vector<std::uint8_t>& bytes)
{
    return juce::SHA256 (bytes.data(), bytes.size()).toHexString().toLowerCase().toStdString();
}

std::string engineName (const testing::TestParamInfo<Engine>& param)
{
    return param.param == Engine::portable ? "portable" : "fastest";
}

/** Every digest test runs once per block function: the SHA extensions where the CPU has them,
    and the portable code (which is all that a CPU without them runs). */
class Sha256Engines : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::fastest && ! dorva::Sha256::cpuHasShaExtensions())
            GTEST_SKIP() << "this CPU has no SHA extensions: the portable cases cover what it runs";
    }

    std::string digestOf (const void* data, std::size_t size) const
    {
        return toHex (dorva::sha256 (data, size, GetParam()));
    }
};
} // namespace

TEST_P (Sha256Engines, NistExampleMessages)
{
    // FIPS 180-4 example messages (NIST CSRC examples).
    const struct
    {
        const char* name;
        std::string message;
        const char* digest;
    } examples[] = {
        { "empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "448-bit, two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "896-bit",
          "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
          "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
          "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1" },
    };

    for (const auto& example : examples)
        EXPECT_EQ (digestOf (example.message.data(), example.message.size()), example.digest) << example.name;
}

TEST_P (Sha256Engines, OneMillionLetters)
{
    const char* expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    const std::string million (1000000, 'a');

    EXPECT_EQ (digestOf (million.data(), million.size()), expected) << "in one piece";

    // pieces that never line up with a block, so the partial-block path carries the message
    dorva::Sha256 hasher (GetParam());

    for (std::size_t done = 0, piece = 1; done < million.size(); done += piece, piece = piece % 97 + 1)
        hasher.update (million.data() + done, std::min (piece, million.size() - done));

    EXPECT_EQ (toHex (hasher.finish()), expected) << "in pieces of 1 to 97 bytes";
}

TEST_P (Sha256Engines, LengthsAroundThePaddingBoundary)
{
    // 55 bytes leave just room for the padding; from 56 on it needs a further block.
    // Bytes 0, 1, 2, ...; digests from an independent implementation.
    const struct
    {
        std::size_t size;
        const char* digest;
    } cases[] = {
        { 55, "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59" },
        { 56, "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562" },
        { 57, "2fe741af801cc238602ac0ec6a7b0c3a8a87c7fc7d7f02a3fe03d1c12eac4d8f" },
        { 63, "29af2686fd53374a36b0846694cc342177e428d1647515f078784d69cdb9e488" },
        { 64, "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108" },
        { 65, "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781" },
        { 119, "da18797ed7c3a777f0847f429724a2d8cd5138e6ed2895c3fa1a6d39d18f7ec6" },
        { 120, "f52b23db1fbb6ded89ef42a23ce0c8922c45f25c50b568a93bf1c075420bbb7c" },
        { 127, "92ca0fa6651ee2f97b884b7246a562fa71250fedefe5ebf270d31c546bfea976" },
        { 128, "471fb943aa23c511f6f72f8d1652d9c880cfa392ad80503120547703e56a2be5" },
        { 1000, "a8af099bf2e878609558dbf69d8f88f4a31040a8cf84b549a0cfa912f12ffc3f" },
    };

    for (const auto& c : cases)
    {
        const auto bytes = countingBytes (c.size);
        EXPECT_EQ (digestOf (bytes.data(), bytes.size()), c.digest) << c.size << " bytes";
    }
}

TEST_P (Sha256Engines, AnySplitGivesTheSameDigest)
{
    const auto bytes = countingBytes (200);
    const auto whole = digestOf (bytes.data(), bytes.size());
    dorva::Sha256 hasher (GetParam());

    for (std::size_t split = 0; split <= bytes.size(); ++split)
    {
        hasher.update (bytes.data(), split);
        hasher.update (bytes.data() + split, bytes.size() - split);
        // finish() leaves the same object ready for the next message
        EXPECT_EQ (toHex (hasher.finish()), whole) << "split at " << split;
    }
}

TEST_P (Sha256Engines, AgreesWithJuceOnRandomData)
{
    juce::Random random (0x5a256);

    std::vector<std::size_t> sizes;

    for (std::size_t size = 0; size <= 300; ++size)
        sizes.push_back (size);

    for (std::size_t size : { 4095, 4096, 4097, 65536 + 17, 1048576 + 63 })
        sizes.push_back (size);

    for (auto size : sizes)
    {
        const auto bytes = randomBytes (random, size);
        const auto expected = juceDigest (bytes);

        ASSERT_EQ (digestOf (bytes.data(), bytes.size()), expected) << size << " bytes in one piece";

        dorva::Sha256 hasher (GetParam());

        for (std::size_t done = 0; done < size;)
        {
            const auto piece = std::min ((std::size_t) random.nextInt (200), size - done);
            hasher.update (bytes.data() + done, piece);
            done += piece;
        }

        ASSERT_EQ (toHex (hasher.finish()), expected) << size << " bytes in random pieces";
    }
}

INSTANTIATE_TEST_SUITE_P (Sha256,
                          Sha256Engines,
                          testing::Values (Engine::fastest, Engine::portable),
                          engineName);

namespace
{
class Sha256OfFile : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sha256-test", {});
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

    juce::File write (const juce::String& name, const std::vector<std::uint8_t>& bytes) const
    {
        // not replaceWithData, which deletes the file when given no bytes
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());

        if (! bytes.empty())
        {
            EXPECT_TRUE (out.write (bytes.data(), bytes.size()));
        }

        return file;
    }

    juce::File folder;
};
} // namespace

TEST_F (Sha256OfFile, AgreesWithJuceOnFilesOfManySizes)
{
    juce::Random random (180);

    // empty, one block, a partial block, exactly the read size, and more than three reads
    for (std::size_t size : { 0, 3, 64, 1000, 1048576, 1048577, 3 * 1048576 + 77 })
    {
        const auto bytes = randomBytes (random, size);
        const auto file = write ("file-" + juce::String ((juce::int64) size) + ".bin", bytes);

        EXPECT_EQ (dorva::sha256OfFile (file).toStdString(), juceDigest (bytes)) << size << " bytes";
    }
}

TEST_F (Sha256OfFile, KnownDigestInLowerCase)
{
    const auto file = write ("abc.txt", { 'a', 'b', 'c' });

    EXPECT_EQ (dorva::sha256OfFile (file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F (Sha256OfFile, WhatCannotBeReadGivesEmpty)
{
    EXPECT_EQ (dorva::sha256OfFile (folder.getChildFile ("missing.exe")), "") << "missing file";
    EXPECT_EQ (dorva::sha256OfFile (folder.getChildFile ("no-such-folder").getChildFile ("setup.exe")), "") << "missing folder";
    EXPECT_EQ (dorva::sha256OfFile (folder), "") << "a folder";
    EXPECT_EQ (dorva::sha256OfFile (juce::File()), "") << "no file at all";
}

TEST_F (Sha256OfFile, GivingUpBetweenReadsGivesEmpty)
{
    juce::Random random (7);
    const auto bytes = randomBytes (random, 2 * 1048576 + 5);
    const auto file = write ("large.bin", bytes);

    EXPECT_EQ (dorva::sha256OfFile (file, []
                                    { return false; }),
               "")
        << "stopped before the first read";

    int asked = 0;
    EXPECT_EQ (dorva::sha256OfFile (file, [&asked]
                                    { return ++asked < 2; }),
               "")
        << "stopped after one read";

    EXPECT_EQ (dorva::sha256OfFile (file, []
                                    { return true; })
                   .toStdString(),
               juceDigest (bytes))
        << "never stopped";

    EXPECT_EQ (dorva::sha256OfFile (file, []() -> bool
                                    { throw std::runtime_error ("stop"); }),
               "")
        << "a throwing callback ends the hash as a failure";
}
