#include "Sha512.h"

#include <algorithm>
#include <cstring>

namespace dorva
{
namespace
{
    // The first 64 bits of the fractional parts of the cube roots of the first 80 primes.
    constexpr std::uint64_t roundConstants[80] = {
        0x428a2f98d728ae22ull,
        0x7137449123ef65cdull,
        0xb5c0fbcfec4d3b2full,
        0xe9b5dba58189dbbcull,
        0x3956c25bf348b538ull,
        0x59f111f1b605d019ull,
        0x923f82a4af194f9bull,
        0xab1c5ed5da6d8118ull,
        0xd807aa98a3030242ull,
        0x12835b0145706fbeull,
        0x243185be4ee4b28cull,
        0x550c7dc3d5ffb4e2ull,
        0x72be5d74f27b896full,
        0x80deb1fe3b1696b1ull,
        0x9bdc06a725c71235ull,
        0xc19bf174cf692694ull,
        0xe49b69c19ef14ad2ull,
        0xefbe4786384f25e3ull,
        0x0fc19dc68b8cd5b5ull,
        0x240ca1cc77ac9c65ull,
        0x2de92c6f592b0275ull,
        0x4a7484aa6ea6e483ull,
        0x5cb0a9dcbd41fbd4ull,
        0x76f988da831153b5ull,
        0x983e5152ee66dfabull,
        0xa831c66d2db43210ull,
        0xb00327c898fb213full,
        0xbf597fc7beef0ee4ull,
        0xc6e00bf33da88fc2ull,
        0xd5a79147930aa725ull,
        0x06ca6351e003826full,
        0x142929670a0e6e70ull,
        0x27b70a8546d22ffcull,
        0x2e1b21385c26c926ull,
        0x4d2c6dfc5ac42aedull,
        0x53380d139d95b3dfull,
        0x650a73548baf63deull,
        0x766a0abb3c77b2a8ull,
        0x81c2c92e47edaee6ull,
        0x92722c851482353bull,
        0xa2bfe8a14cf10364ull,
        0xa81a664bbc423001ull,
        0xc24b8b70d0f89791ull,
        0xc76c51a30654be30ull,
        0xd192e819d6ef5218ull,
        0xd69906245565a910ull,
        0xf40e35855771202aull,
        0x106aa07032bbd1b8ull,
        0x19a4c116b8d2d0c8ull,
        0x1e376c085141ab53ull,
        0x2748774cdf8eeb99ull,
        0x34b0bcb5e19b48a8ull,
        0x391c0cb3c5c95a63ull,
        0x4ed8aa4ae3418acbull,
        0x5b9cca4f7763e373ull,
        0x682e6ff3d6b2b8a3ull,
        0x748f82ee5defb2fcull,
        0x78a5636f43172f60ull,
        0x84c87814a1f0ab72ull,
        0x8cc702081a6439ecull,
        0x90befffa23631e28ull,
        0xa4506cebde82bde9ull,
        0xbef9a3f7b2c67915ull,
        0xc67178f2e372532bull,
        0xca273eceea26619cull,
        0xd186b8c721c0c207ull,
        0xeada7dd6cde0eb1eull,
        0xf57d4f7fee6ed178ull,
        0x06f067aa72176fbaull,
        0x0a637dc5a2c898a6ull,
        0x113f9804bef90daeull,
        0x1b710b35131c471bull,
        0x28db77f523047d84ull,
        0x32caab7b40c72493ull,
        0x3c9ebe0a15c9bebcull,
        0x431d67c49c100d4cull,
        0x4cc5d4becb3e42b6ull,
        0x597f299cfc657e2aull,
        0x5fcb6fab3ad6faecull,
        0x6c44198c4a475817ull,
    };

    // The first 64 bits of the fractional parts of the square roots of the first 8 primes.
    constexpr std::uint64_t initialState[8] = {
        0x6a09e667f3bcc908ull,
        0xbb67ae8584caa73bull,
        0x3c6ef372fe94f82bull,
        0xa54ff53a5f1d36f1ull,
        0x510e527fade682d1ull,
        0x9b05688c2b3e6c1full,
        0x1f83d9abfb41bd6bull,
        0x5be0cd19137e2179ull,
    };

    inline std::uint64_t rotr (std::uint64_t x, int n) noexcept { return (x >> n) | (x << (64 - n)); }

    inline std::uint64_t loadBigEndian (const std::uint8_t* p) noexcept
    {
        std::uint64_t v = 0;

        for (int i = 0; i < 8; ++i)
            v = (v << 8) | p[i];

        return v;
    }

    inline void storeBigEndian (std::uint8_t* p, std::uint64_t v) noexcept
    {
        for (int i = 7; i >= 0; --i)
        {
            p[i] = (std::uint8_t) v;
            v >>= 8;
        }
    }
} // namespace

Sha512::Sha512() noexcept
{
    reset();
}

void Sha512::reset() noexcept
{
    std::memcpy (state.data(), initialState, sizeof (initialState));
    buffered = 0;
    totalBytes = 0;
}

void Sha512::compress (const std::uint8_t* block) noexcept
{
    std::uint64_t w[80];

    for (int t = 0; t < 16; ++t)
        w[t] = loadBigEndian (block + 8 * t);

    for (int t = 16; t < 80; ++t)
    {
        const auto s0 = rotr (w[t - 15], 1) ^ rotr (w[t - 15], 8) ^ (w[t - 15] >> 7);
        const auto s1 = rotr (w[t - 2], 19) ^ rotr (w[t - 2], 61) ^ (w[t - 2] >> 6);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }

    auto a = state[0], b = state[1], c = state[2], d = state[3];
    auto e = state[4], f = state[5], g = state[6], h = state[7];

    for (int t = 0; t < 80; ++t)
    {
        const auto sum1 = rotr (e, 14) ^ rotr (e, 18) ^ rotr (e, 41);
        const auto choose = (e & f) ^ (~e & g);
        const auto t1 = h + sum1 + choose + roundConstants[t] + w[t];
        const auto sum0 = rotr (a, 28) ^ rotr (a, 34) ^ rotr (a, 39);
        const auto majority = (a & b) ^ (a & c) ^ (b & c);
        const auto t2 = sum0 + majority;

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

void Sha512::update (const void* data, std::size_t size) noexcept
{
    if (size == 0)
        return;

    auto* in = static_cast<const std::uint8_t*> (data);
    totalBytes += size;

    if (buffered > 0)
    {
        const auto take = std::min (size, buffer.size() - buffered);
        std::memcpy (buffer.data() + buffered, in, take);
        buffered += take;
        in += take;
        size -= take;

        if (buffered < buffer.size())
            return;

        compress (buffer.data());
        buffered = 0;
    }

    for (; size >= buffer.size(); in += buffer.size(), size -= buffer.size())
        compress (in);

    if (size > 0)
    {
        std::memcpy (buffer.data(), in, size);
        buffered = size;
    }
}

Sha512::Digest Sha512::finish() noexcept
{
    const auto bitLength = totalBytes << 3;
    const auto bitLengthHigh = totalBytes >> 61;

    buffer[buffered++] = 0x80;

    // The length takes the last 16 bytes of a block; start another one when it does not fit.
    if (buffered > buffer.size() - 16)
    {
        std::memset (buffer.data() + buffered, 0, buffer.size() - buffered);
        compress (buffer.data());
        buffered = 0;
    }

    std::memset (buffer.data() + buffered, 0, buffer.size() - 16 - buffered);
    storeBigEndian (buffer.data() + buffer.size() - 16, bitLengthHigh);
    storeBigEndian (buffer.data() + buffer.size() - 8, bitLength);
    compress (buffer.data());

    Digest digest;

    for (std::size_t i = 0; i < state.size(); ++i)
        storeBigEndian (digest.data() + 8 * i, state[i]);

    reset();
    return digest;
}

Sha512::Digest sha512 (const void* data, std::size_t size) noexcept
{
    Sha512 hasher;
    hasher.update (data, size);
    return hasher.finish();
}
} // namespace dorva
