#include "Sha256.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
    #define ORLVANE_SHA256_X86 1
    #include <cpuid.h>
    #include <immintrin.h>
#else
    #define ORLVANE_SHA256_X86 0
#endif

namespace dorva
{
namespace
{
    // The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
    alignas (16) constexpr std::uint32_t roundConstants[64] = {
        0x428a2f98,
        0x71374491,
        0xb5c0fbcf,
        0xe9b5dba5,
        0x3956c25b,
        0x59f111f1,
        0x923f82a4,
        0xab1c5ed5,
        0xd807aa98,
        0x12835b01,
        0x243185be,
        0x550c7dc3,
        0x72be5d74,
        0x80deb1fe,
        0x9bdc06a7,
        0xc19bf174,
        0xe49b69c1,
        0xefbe4786,
        0x0fc19dc6,
        0x240ca1cc,
        0x2de92c6f,
        0x4a7484aa,
        0x5cb0a9dc,
        0x76f988da,
        0x983e5152,
        0xa831c66d,
        0xb00327c8,
        0xbf597fc7,
        0xc6e00bf3,
        0xd5a79147,
        0x06ca6351,
        0x14292967,
        0x27b70a85,
        0x2e1b2138,
        0x4d2c6dfc,
        0x53380d13,
        0x650a7354,
        0x766a0abb,
        0x81c2c92e,
        0x92722c85,
        0xa2bfe8a1,
        0xa81a664b,
        0xc24b8b70,
        0xc76c51a3,
        0xd192e819,
        0xd6990624,
        0xf40e3585,
        0x106aa070,
        0x19a4c116,
        0x1e376c08,
        0x2748774c,
        0x34b0bcb5,
        0x391c0cb3,
        0x4ed8aa4a,
        0x5b9cca4f,
        0x682e6ff3,
        0x748f82ee,
        0x78a5636f,
        0x84c87814,
        0x8cc70208,
        0x90befffa,
        0xa4506ceb,
        0xbef9a3f7,
        0xc67178f2,
    };

    // The first 32 bits of the fractional parts of the square roots of the first 8 primes.
    constexpr std::uint32_t initialState[8] = {
        0x6a09e667,
        0xbb67ae85,
        0x3c6ef372,
        0xa54ff53a,
        0x510e527f,
        0x9b05688c,
        0x1f83d9ab,
        0x5be0cd19,
    };

    inline std::uint32_t rotr (std::uint32_t x, int n) noexcept { return (x >> n) | (x << (32 - n)); }

    inline std::uint32_t loadBigEndian (const std::uint8_t* p) noexcept
    {
        return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
    }

    inline void storeBigEndian (std::uint8_t* p, std::uint32_t v) noexcept
    {
        p[0] = (std::uint8_t) (v >> 24);
        p[1] = (std::uint8_t) (v >> 16);
        p[2] = (std::uint8_t) (v >> 8);
        p[3] = (std::uint8_t) v;
    }

    void compressPortable (std::uint32_t* state, const std::uint8_t* blocks, std::size_t numBlocks) noexcept
    {
        for (; numBlocks > 0; --numBlocks, blocks += Sha256::blockSize)
        {
            std::uint32_t w[64];

            for (int t = 0; t < 16; ++t)
                w[t] = loadBigEndian (blocks + 4 * t);

            for (int t = 16; t < 64; ++t)
            {
                const auto s0 = rotr (w[t - 15], 7) ^ rotr (w[t - 15], 18) ^ (w[t - 15] >> 3);
                const auto s1 = rotr (w[t - 2], 17) ^ rotr (w[t - 2], 19) ^ (w[t - 2] >> 10);
                w[t] = w[t - 16] + s0 + w[t - 7] + s1;
            }

            auto a = state[0], b = state[1], c = state[2], d = state[3];
            auto e = state[4], f = state[5], g = state[6], h = state[7];

            for (int t = 0; t < 64; ++t)
            {
                const auto t1 = h + (rotr (e, 6) ^ rotr (e, 11) ^ rotr (e, 25)) + ((e & f) ^ (~e & g))
                                + roundConstants[t] + w[t];
                const auto t2 = (rotr (a, 2) ^ rotr (a, 13) ^ rotr (a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
                h = g;
                g = f;
                f = e;
                e = d + t1;
                d = c;
                c = b;
                b = a;
                a = t1 + t2;
            }

            state[0] += a;
            state[1] += b;
            state[2] += c;
            state[3] += d;
            state[4] += e;
            state[5] += f;
            state[6] += g;
            state[7] += h;
        }
    }

#if ORLVANE_SHA256_X86
    // Only these functions use the SHA and SSE4.1 instructions; they run only after the CPU has
    // said it has them, so the rest of the program needs no special compiler flags.
    #define ORLVANE_SHA_TARGET __attribute__ ((target ("sha,sse4.1,ssse3")))

    // Four rounds: the instruction does two, taking the message words plus constants from the low half.
    ORLVANE_SHA_TARGET inline void fourRounds (__m128i& abef, __m128i& cdgh, __m128i words, int group) noexcept
    {
        auto wk = _mm_add_epi32 (words, _mm_load_si128 (reinterpret_cast<const __m128i*> (roundConstants + 4 * group)));
        cdgh = _mm_sha256rnds2_epu32 (cdgh, abef, wk);
        wk = _mm_shuffle_epi32 (wk, 0x0e);
        abef = _mm_sha256rnds2_epu32 (abef, cdgh, wk);
    }

    // The next four schedule words from the previous sixteen (oldest first), written over the oldest.
    ORLVANE_SHA_TARGET inline void nextWords (__m128i& w0, __m128i w1, __m128i w2, __m128i w3) noexcept
    {
        w0 = _mm_sha256msg1_epu32 (w0, w1);
        w0 = _mm_add_epi32 (w0, _mm_alignr_epi8 (w3, w2, 4));
        w0 = _mm_sha256msg2_epu32 (w0, w3);
    }

    ORLVANE_SHA_TARGET void compressShaExtensions (std::uint32_t* state, const std::uint8_t* blocks, std::size_t numBlocks) noexcept
    {
        // Words are big-endian in the message: a byte swap within each 32-bit lane.
        const auto byteSwap = _mm_set_epi64x (0x0c0d0e0f08090a0bll, 0x0405060700010203ll);

        // The instructions keep the state as the pairs ABEF and CDGH.
        auto dcba = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (state));
        auto hgfe = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (state + 4));
        auto cdab = _mm_shuffle_epi32 (dcba, 0xb1);
        auto efgh = _mm_shuffle_epi32 (hgfe, 0x1b);
        auto abef = _mm_alignr_epi8 (cdab, efgh, 8);
        auto cdgh = _mm_blend_epi16 (efgh, cdab, 0xf0);

        for (; numBlocks > 0; --numBlocks, blocks += Sha256::blockSize)
        {
            const auto savedAbef = abef;
            const auto savedCdgh = cdgh;

            auto w0 = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (blocks)), byteSwap);
            auto w1 = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (blocks + 16)), byteSwap);
            auto w2 = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (blocks + 32)), byteSwap);
            auto w3 = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (blocks + 48)), byteSwap);

            fourRounds (abef, cdgh, w0, 0);
            fourRounds (abef, cdgh, w1, 1);
            fourRounds (abef, cdgh, w2, 2);
            fourRounds (abef, cdgh, w3, 3);

            for (int group = 4; group < 16; group += 4)
            {
                nextWords (w0, w1, w2, w3);
                fourRounds (abef, cdgh, w0, group);
                nextWords (w1, w2, w3, w0);
                fourRounds (abef, cdgh, w1, group + 1);
                nextWords (w2, w3, w0, w1);
                fourRounds (abef, cdgh, w2, group + 2);
                nextWords (w3, w0, w1, w2);
                fourRounds (abef, cdgh, w3, group + 3);
            }

            abef = _mm_add_epi32 (abef, savedAbef);
            cdgh = _mm_add_epi32 (cdgh, savedCdgh);
        }

        auto feba = _mm_shuffle_epi32 (abef, 0x1b);
        auto dchg = _mm_shuffle_epi32 (cdgh, 0xb1);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (state), _mm_blend_epi16 (feba, dchg, 0xf0));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (state + 4), _mm_alignr_epi8 (dchg, feba, 8));
    }

    #undef ORLVANE_SHA_TARGET

    bool detectShaExtensions() noexcept
    {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;

        if (! __get_cpuid (1, &eax, &ebx, &ecx, &edx))
            return false;

        const bool ssse3 = (ecx & (1u << 9)) != 0;
        const bool sse41 = (ecx & (1u << 19)) != 0;

        if (! ssse3 || ! sse41 || __get_cpuid_max (0, nullptr) < 7)
            return false;

        __cpuid_count (7, 0, eax, ebx, ecx, edx);
        return (ebx & (1u << 29)) != 0;
    }
#else
    bool detectShaExtensions() noexcept
    {
        return false;
    }
#endif

    Sha256::BlockFunction blockFunctionFor (Sha256::Engine engine) noexcept
    {
#if ORLVANE_SHA256_X86
        if (engine == Sha256::Engine::fastest && Sha256::cpuHasShaExtensions())
            return compressShaExtensions;
#else
        juce::ignoreUnused (engine);
#endif
        return compressPortable;
    }
} // namespace

bool Sha256::cpuHasShaExtensions() noexcept
{
    static const bool hasThem = detectShaExtensions();
    return hasThem;
}

Sha256::Sha256 (Engine engine) noexcept
    : compressBlocks (blockFunctionFor (engine))
{
    reset();
}

void Sha256::reset() noexcept
{
    std::memcpy (state.data(), initialState, sizeof (initialState));
    buffered = 0;
    totalBytes = 0;
}

void Sha256::update (const void* data, std::size_t size) noexcept
{
    if (size == 0)
        return;

    auto* bytes = static_cast<const std::uint8_t*> (data);
    totalBytes += size;

    if (buffered > 0)
    {
        const auto taken = std::min (size, blockSize - buffered);
        std::memcpy (buffer.data() + buffered, bytes, taken);
        buffered += taken;
        bytes += taken;
        size -= taken;

        if (buffered < blockSize)
            return;

        compressBlocks (state.data(), buffer.data(), 1);
        buffered = 0;
    }

    // Whole blocks straight from the caller's memory, all in one call so that the state stays
    // in registers across them.
    if (const auto wholeBlocks = size / blockSize; wholeBlocks > 0)
    {
        compressBlocks (state.data(), bytes, wholeBlocks);
        bytes += wholeBlocks * blockSize;
        size -= wholeBlocks * blockSize;
    }

    if (size > 0)
    {
        std::memcpy (buffer.data(), bytes, size);
        buffered = size;
    }
}

Sha256::Digest Sha256::finish() noexcept
{
    const auto bitLength = totalBytes * 8;

    buffer[buffered++] = 0x80;

    if (buffered > blockSize - 8)
    {
        std::fill (buffer.begin() + (std::ptrdiff_t) buffered, buffer.end(), std::uint8_t { 0 });
        compressBlocks (state.data(), buffer.data(), 1);
        buffered = 0;
    }

    std::fill (buffer.begin() + (std::ptrdiff_t) buffered, buffer.end() - 8, std::uint8_t { 0 });

    for (int i = 0; i < 8; ++i)
        buffer[blockSize - 1 - (std::size_t) i] = (std::uint8_t) (bitLength >> (8 * i));

    compressBlocks (state.data(), buffer.data(), 1);

    Digest digest;

    for (std::size_t i = 0; i < state.size(); ++i)
        storeBigEndian (digest.data() + 4 * i, state[i]);

    reset();
    return digest;
}

Sha256::Digest sha256 (const void* data, std::size_t size, Sha256::Engine engine) noexcept
{
    Sha256 hasher (engine);
    hasher.update (data, size);
    return hasher.finish();
}

juce::String sha256OfFile (const juce::File& file, const std::function<bool()>& keepGoing)
{
    // Large reads: the hash, not the system calls, should set the pace.
    constexpr int readSize = 1 << 20;

    try
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        std::unique_ptr<std::uint8_t[]> chunk (new (std::nothrow) std::uint8_t[readSize]);

        if (chunk == nullptr)
            return {};

        Sha256 hasher;

        for (;;)
        {
            if (keepGoing && ! keepGoing())
                return {};

            const auto got = in.read (chunk.get(), readSize);

            // A failed read leaves the stream's status failed and returns what it got (0 on POSIX).
            if (in.getStatus().failed())
                return {};

            if (got <= 0)
                break;

            hasher.update (chunk.get(), (std::size_t) got);
        }

        const auto digest = hasher.finish();
        return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
    }
    catch (...)
    {
        // keepGoing is the caller's code; whatever it throws ends the hash as a failure.
        return {};
    }
}
} // namespace dorva
