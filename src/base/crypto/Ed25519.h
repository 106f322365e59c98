#pragma once

#include <cstddef>
#include <cstdint>

namespace dorva
{
/** Verifies a pure Ed25519 signature (RFC 8032: no context, no pre-hash).

    Refuses an S that is not below the group order, a public key or R whose y is not below
    the field prime, encodings that are not points of the curve, and an x of 0 with its sign bit
    set. The group equation is checked without the cofactor ([S]B = R + [k]A), which RFC 8032
    allows. Runs in variable time: it only ever sees public data.
*/
bool verifyEd25519 (const std::uint8_t* publicKey32,
                    const std::uint8_t* message,
                    std::size_t messageSize,
                    const std::uint8_t* signature64);
} // namespace dorva
