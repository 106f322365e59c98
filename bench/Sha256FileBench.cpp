// Hashes one large file with the program's sha256OfFile and with `openssl dgst -sha256`, in turns,
// and prints the throughput of each and their ratio; JUCE's SHA256 over a buffered stream and the
// portable block function are shown once for reference.
//
//     sha256_file_bench [size in MiB, default 1024] [rounds, default 5]

#include "base/crypto/Sha256.h"

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int chunkSize = 1 << 20;

struct Timed
{
    juce::String digest;
    double seconds = 0;
};

Timed timed (const std::function<juce::String()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    Timed t;
    t.digest = work();
    t.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return t;
}

bool writeTestFile (const juce::File& file, juce::int64 size)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    // xorshift bytes: nothing a file system could compress or leave sparse
    std::vector<std::uint64_t> chunk (chunkSize / sizeof (std::uint64_t));
    std::uint64_t x = 0x9e3779b97f4a7c15ull;

    for (juce::int64 written = 0; written < size; written += chunkSize)
    {
        for (auto& word : chunk)
        {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            word = x;
        }

        if (! out.write (chunk.data(), (size_t) std::min<juce::int64> (chunkSize, size - written)))
            return false;
    }

    out.flush();
    return out.getStatus().wasOk();
}

juce::String opensslDigest (const juce::File& file)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { ORLVANE_OPENSSL, "dgst", "-sha256", "-r", file.getFullPathName() }))
        return {};

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (60000) || process.getExitCode() != 0)
        return {};

    return output.upToFirstOccurrenceOf (" ", false, false).trim().toLowerCase();
}

juce::String juceBufferedDigest (const juce::File& file)
{
    juce::BufferedInputStream in (new juce::FileInputStream (file), chunkSize, true);
    return juce::SHA256 (in).toHexString().toLowerCase();
}

juce::String portableDigest (const juce::File& file)
{
    juce::FileInputStream in (file);
    std::vector<std::uint8_t> chunk (chunkSize);
    dorva::Sha256 hasher (dorva::Sha256::Engine::portable);

    if (! in.openedOk())
        return {};

    for (int got; (got = in.read (chunk.data(), chunkSize)) > 0;)
        hasher.update (chunk.data(), (size_t) got);

    const auto digest = hasher.finish();
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printRow (const char* name, double seconds, juce::int64 size)
{
    std::printf ("%-40s %8.3f s %9.1f MB/s\n", name, seconds, (double) size / seconds / 1.0e6);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::int64 sizeMiB = argc > 1 ? juce::String (argv[1]).getLargeIntValue() : 1024;
    const int rounds = argc > 2 ? juce::String (argv[2]).getIntValue() : 5;

    if (sizeMiB <= 0 || rounds <= 0)
    {
        std::fprintf (stderr, "usage: %s [size in MiB] [rounds]\n", argv[0]);
        return 2;
    }

    const auto size = sizeMiB * chunkSize;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("orlvane-sha256-bench", {});
    const juce::ScopeGuard removeFolder { [&folder]
                                          { folder.deleteRecursively(); } };
    const auto file = folder.getChildFile ("installer.bin");

    if (! folder.createDirectory() || ! writeTestFile (file, size))
    {
        std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("%lld MiB in %s; SHA extensions: %s\n", (long long) sizeMiB, file.getFullPathName().toRawUTF8(), dorva::Sha256::cpuHasShaExtensions() ? "yes" : "no");

    // A first pass brings the file into the page cache, so that every timed pass reads from memory.
    const auto expected = dorva::sha256OfFile (file);
    const auto reference = opensslDigest (file);

    if (expected.isEmpty() || expected != reference)
    {
        std::fprintf (stderr, "the digests disagree: ours %s, openssl %s\n", expected.toRawUTF8(), reference.toRawUTF8());
        return 1;
    }

    std::vector<double> ours, openssl, ratios;

    // In turns, so that a slower phase of the machine falls on both alike.
    for (int round = 0; round < rounds; ++round)
    {
        const auto a = timed ([&file]
                              { return dorva::sha256OfFile (file); });
        const auto b = timed ([&file]
                              { return opensslDigest (file); });

        if (a.digest != expected || b.digest != expected)
        {
            std::fprintf (stderr, "a digest changed between rounds\n");
            return 1;
        }

        ours.push_back (a.seconds);
        openssl.push_back (b.seconds);
        ratios.push_back (b.seconds / a.seconds);
        std::printf ("round %d: sha256OfFile %.3f s, openssl %.3f s, ratio %.2f\n", round + 1, a.seconds, b.seconds, ratios.back());
    }

    const auto juceRun = timed ([&file]
                                { return juceBufferedDigest (file); });
    const auto portableRun = timed ([&file]
                                    { return portableDigest (file); });

    if (juceRun.digest != expected || portableRun.digest != expected)
    {
        std::fprintf (stderr, "a reference digest disagrees\n");
        return 1;
    }

    std::printf ("\nmedian of %d rounds\n", rounds);
    printRow ("dorva::sha256OfFile", median (ours), size);
    printRow ("openssl dgst -sha256", median (openssl), size);
    std::printf ("\nonce, for reference\n");
    printRow ("juce::SHA256, buffered stream", juceRun.seconds, size);
    printRow ("portable block function (1 MiB reads)", portableRun.seconds, size);
    std::printf ("\nthroughput ratio sha256OfFile / openssl: %.2f (median; rounds %.2f to %.2f; goal >= 0.80)\n",
                 median (ratios),
                 *std::min_element (ratios.begin(), ratios.end()),
                 *std::max_element (ratios.begin(), ratios.end()));
    return 0;
}
