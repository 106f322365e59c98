#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dorva
{
/** SHA-512 (FIPS 180-4), fed in pieces of any size. */
class Sha512
{
public:
    static constexpr std::size_t digestSize = 64;
    using Digest = std::array<std::uint8_t, digestSize>;

    Sha512() noexcept;

    void update (const void* data, std::size_t size) noexcept;

    /** Pads, returns the digest and leaves the object ready for a new message. */
    Digest finish() noexcept;

private:
    void reset() noexcept;
    void compress (const std::uint8_t* block) noexcept;

    std::array<std::uint64_t, 8> state;
    std::array<std::uint8_t, 128> buffer;
    std::size_t buffered = 0;
    // Bytes hashed so far; the padding's 128-bit length in bits is derived from it.
    std::uint64_t totalBytes = 0;
};

/** The SHA-512 digest of a whole message. */
Sha512::Digest sha512 (const void* data, std::size_t size) noexcept;
} // namespace dorva
