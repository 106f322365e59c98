#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace dorva
{
/** SHA-256 (FIPS 180-4), fed in pieces of any size.

    Installers of several gigabytes are hashed, so on x86 CPUs with the SHA extensions the
    blocks go through those instructions; elsewhere a portable version does the same work.
*/
class Sha256
{
public:
    static constexpr std::size_t digestSize = 32;
    static constexpr std::size_t blockSize = 64;
    using Digest = std::array<std::uint8_t, digestSize>;

    /** Which block function to use: the fastest this CPU offers, or the portable one (so that
        both can be checked on a machine that has the SHA extensions). */
    enum class Engine
    {
        fastest,
        portable
    };

    explicit Sha256 (Engine engine = Engine::fastest) noexcept;

    void update (const void* data, std::size_t size) noexcept;

    /** Pads, returns the digest and leaves the object ready for a new message. */
    Digest finish() noexcept;

    /** True when this CPU has the SHA extensions (with SSSE3 and SSE4.1) that Engine::fastest uses. */
    static bool cpuHasShaExtensions() noexcept;

    using BlockFunction = void (*) (std::uint32_t* state, const std::uint8_t* blocks, std::size_t numBlocks) noexcept;

private:
    void reset() noexcept;

    BlockFunction compressBlocks;
    std::array<std::uint32_t, 8> state;
    std::array<std::uint8_t, blockSize> buffer;
    std::size_t buffered = 0;
    // Bytes hashed so far; the padding's 64-bit length in bits is derived from it.
    std::uint64_t totalBytes = 0;
};

/** The SHA-256 digest of a whole message. */
Sha256::Digest sha256 (const void* data, std::size_t size, Sha256::Engine engine = Sha256::Engine::fastest) noexcept;

/** The SHA-256 of a file's whole content as 64 lower-case hexadecimal digits.

    Empty when the file cannot be opened or a read fails, or when keepGoing (asked between
    reads, when given) returns false: a long hash can be given up, for instance at shutdown.
    Never throws.
*/
juce::String sha256OfFile (const juce::File& file, const std::function<bool()>& keepGoing = {});
} // namespace dorva
