#include "Ed25519.h"

#include "Sha512.h"

#include <cstring>

namespace dorva
{
namespace
{
    using u64 = std::uint64_t;
    __extension__ typedef unsigned __int128 u128;

    //==============================================================================
    // Field arithmetic modulo p = 2^255 - 19 with five 51-bit limbs.
    //
    // Limb bounds: products accept limbs up to 2^58, and the point formulas below keep them under
    // 2^54; for such inputs products and squares come out "carried", each limb below 2^51 + 2^20.
    // A sum of two carried values stays below 2^53, and sub() adds 4p, so its subtrahend must stay
    // below 4p's limbs (about 2^53).

    constexpr u64 mask51 = (u64 (1) << 51) - 1;

    struct Fe
    {
        u64 v[5];
    };

    constexpr Fe feZero { { 0, 0, 0, 0, 0 } };
    constexpr Fe feOne { { 1, 0, 0, 0, 0 } };

    inline Fe feFromSmall (u64 n) noexcept { return { { n, 0, 0, 0, 0 } }; }

    inline Fe add (const Fe& a, const Fe& b) noexcept
    {
        return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3], a.v[4] + b.v[4] } };
    }

    inline Fe sub (const Fe& a, const Fe& b) noexcept
    {
        constexpr u64 fourP0 = 4 * (mask51 - 18);
        constexpr u64 fourP = 4 * mask51;

        return { { a.v[0] + fourP0 - b.v[0], a.v[1] + fourP - b.v[1], a.v[2] + fourP - b.v[2], a.v[3] + fourP - b.v[3], a.v[4] + fourP - b.v[4] } };
    }

    inline Fe carryProduct (u128 r0, u128 r1, u128 r2, u128 r3, u128 r4) noexcept
    {
        Fe h;
        r1 += r0 >> 51;
        h.v[0] = (u64) r0 & mask51;
        r2 += r1 >> 51;
        h.v[1] = (u64) r1 & mask51;
        r3 += r2 >> 51;
        h.v[2] = (u64) r2 & mask51;
        r4 += r3 >> 51;
        h.v[3] = (u64) r3 & mask51;
        h.v[4] = (u64) r4 & mask51;

        // 2^255 = 19 (mod p); the top carry can exceed 64 bits, so fold it in 128 bits.
        const u128 low = (r4 >> 51) * 19 + h.v[0];
        h.v[0] = (u64) low & mask51;
        h.v[1] += (u64) (low >> 51);
        return h;
    }

    inline Fe mul (const Fe& a, const Fe& b) noexcept
    {
        const u64 b1 = b.v[1] * 19, b2 = b.v[2] * 19, b3 = b.v[3] * 19, b4 = b.v[4] * 19;
        const u64 a0 = a.v[0], a1 = a.v[1], a2 = a.v[2], a3 = a.v[3], a4 = a.v[4];

        const u128 r0 = (u128) a0 * b.v[0] + (u128) a1 * b4 + (u128) a2 * b3 + (u128) a3 * b2 + (u128) a4 * b1;
        const u128 r1 = (u128) a0 * b.v[1] + (u128) a1 * b.v[0] + (u128) a2 * b4 + (u128) a3 * b3 + (u128) a4 * b2;
        const u128 r2 = (u128) a0 * b.v[2] + (u128) a1 * b.v[1] + (u128) a2 * b.v[0] + (u128) a3 * b4 + (u128) a4 * b3;
        const u128 r3 = (u128) a0 * b.v[3] + (u128) a1 * b.v[2] + (u128) a2 * b.v[1] + (u128) a3 * b.v[0] + (u128) a4 * b4;
        const u128 r4 = (u128) a0 * b.v[4] + (u128) a1 * b.v[3] + (u128) a2 * b.v[2] + (u128) a3 * b.v[1] + (u128) a4 * b.v[0];

        return carryProduct (r0, r1, r2, r3, r4);
    }

    inline Fe square (const Fe& a) noexcept
    {
        const u64 a0 = a.v[0], a1 = a.v[1], a2 = a.v[2], a3 = a.v[3], a4 = a.v[4];
        const u64 a0Twice = 2 * a0, a1Twice = 2 * a1, a2Twice = 2 * a2;
        const u64 a3By19 = 19 * a3, a4By19 = 19 * a4;

        const u128 r0 = (u128) a0 * a0 + (u128) a1Twice * a4By19 + (u128) a2Twice * a3By19;
        const u128 r1 = (u128) a0Twice * a1 + (u128) a2Twice * a4By19 + (u128) a3 * a3By19;
        const u128 r2 = (u128) a0Twice * a2 + (u128) a1 * a1 + (u128) (2 * a3) * a4By19;
        const u128 r3 = (u128) a0Twice * a3 + (u128) a1Twice * a2 + (u128) a4 * a4By19;
        const u128 r4 = (u128) a0Twice * a4 + (u128) a1Twice * a3 + (u128) a2 * a2;

        return carryProduct (r0, r1, r2, r3, r4);
    }

    inline Fe squareTimes (Fe a, int times) noexcept
    {
        while (--times >= 0)
            a = square (a);

        return a;
    }

    /** z^(2^250 - 1), the common head of inversion, square root and sqrt(-1). */
    Fe powTwo250MinusOne (const Fe& z, Fe& z11) noexcept
    {
        const auto z2 = square (z);
        const auto z9 = mul (squareTimes (z2, 2), z);
        z11 = mul (z9, z2);
        const auto z5 = mul (square (z11), z9); // z^(2^5 - 1)
        const auto z10 = mul (squareTimes (z5, 5), z5); // z^(2^10 - 1)
        const auto z20 = mul (squareTimes (z10, 10), z10); // z^(2^20 - 1)
        const auto z40 = mul (squareTimes (z20, 20), z20); // z^(2^40 - 1)
        const auto z50 = mul (squareTimes (z40, 10), z10); // z^(2^50 - 1)
        const auto z100 = mul (squareTimes (z50, 50), z50); // z^(2^100 - 1)
        const auto z200 = mul (squareTimes (z100, 100), z100); // z^(2^200 - 1)
        return mul (squareTimes (z200, 50), z50); // z^(2^250 - 1)
    }

    /** z^(p - 2) = z^(2^255 - 21), the inverse of a non-zero z. */
    Fe invert (const Fe& z) noexcept
    {
        Fe z11;
        const auto t = powTwo250MinusOne (z, z11);
        return mul (squareTimes (t, 5), z11);
    }

    /** z^((p - 5) / 8) = z^(2^252 - 3), the exponent of the square-root candidate. */
    Fe powPMinus5Over8 (const Fe& z) noexcept
    {
        Fe z11;
        const auto t = powTwo250MinusOne (z, z11);
        return mul (squareTimes (t, 2), z);
    }

    inline u64 load64 (const std::uint8_t* p) noexcept
    {
        u64 v = 0;

        for (int i = 7; i >= 0; --i)
            v = (v << 8) | p[i];

        return v;
    }

    /** Reads 255 bits, little-endian; the top bit (a sign bit in point encodings) is ignored. */
    Fe feFromBytes (const std::uint8_t* s) noexcept
    {
        const u64 w0 = load64 (s), w1 = load64 (s + 8), w2 = load64 (s + 16), w3 = load64 (s + 24);

        return { { w0 & mask51,
                   ((w0 >> 51) | (w1 << 13)) & mask51,
                   ((w1 >> 38) | (w2 << 26)) & mask51,
                   ((w2 >> 25) | (w3 << 39)) & mask51,
                   (w3 >> 12) & mask51 } };
    }

    /** True when the 255 low bits are below p, i.e. the encoding is the canonical one. */
    bool isCanonicalFieldEncoding (const std::uint8_t* s) noexcept
    {
        const auto h = feFromBytes (s);

        return ! (h.v[0] >= mask51 - 18 && h.v[1] == mask51 && h.v[2] == mask51
                  && h.v[3] == mask51 && h.v[4] == mask51);
    }

    /** Fully reduces h (limbs below 2^63) to its value in [0, p). */
    Fe freeze (Fe h) noexcept
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < 4; ++i)
            {
                h.v[i + 1] += h.v[i] >> 51;
                h.v[i] &= mask51;
            }

            h.v[0] += 19 * (h.v[4] >> 51);
            h.v[4] &= mask51;
        }

        // Now h < 2p; q is 1 exactly when h >= p, found as the carry out of h + 19.
        u64 q = (h.v[0] + 19) >> 51;

        for (int i = 1; i < 5; ++i)
            q = (h.v[i] + q) >> 51;

        h.v[0] += 19 * q;

        for (int i = 0; i < 4; ++i)
        {
            h.v[i + 1] += h.v[i] >> 51;
            h.v[i] &= mask51;
        }

        h.v[4] &= mask51;
        return h;
    }

    void feToBytes (std::uint8_t* out, const Fe& a) noexcept
    {
        const auto h = freeze (a);
        const u64 words[4] = { h.v[0] | (h.v[1] << 51),
                               (h.v[1] >> 13) | (h.v[2] << 38),
                               (h.v[2] >> 26) | (h.v[3] << 25),
                               (h.v[3] >> 39) | (h.v[4] << 12) };

        for (int i = 0; i < 32; ++i)
            out[i] = (std::uint8_t) (words[i / 8] >> (8 * (i % 8)));
    }

    bool feEquals (const Fe& a, const Fe& b) noexcept
    {
        const auto x = freeze (a), y = freeze (b);
        return std::memcmp (x.v, y.v, sizeof (x.v)) == 0;
    }

    bool feIsZero (const Fe& a) noexcept { return feEquals (a, feZero); }
    bool feIsNegative (const Fe& a) noexcept { return (freeze (a).v[0] & 1) != 0; }

    /** -a, carried again so that it may be a subtrahend. */
    Fe negate (const Fe& a) noexcept
    {
        auto h = sub (feZero, a);
        const auto top = h.v[4] >> 51;
        h.v[4] &= mask51;

        for (int i = 0; i < 4; ++i)
        {
            h.v[i + 1] += h.v[i] >> 51;
            h.v[i] &= mask51;
        }

        h.v[0] += 19 * top;
        return h;
    }

    //==============================================================================
    // Points of -x^2 + y^2 = 1 + d x^2 y^2 (Hisil, Wong, Carter and Dawson, "Twisted Edwards curves
    // revisited", 2008). The addition law is complete on this curve, so no case needs special care.

    struct CurveConstants
    {
        Fe d, twoD, sqrtMinusOne;
    };

    const CurveConstants& curveConstants() noexcept
    {
        static const CurveConstants constants = []
        {
            CurveConstants c;
            c.d = mul (negate (feFromSmall (121665)), invert (feFromSmall (121666)));
            c.twoD = freeze (add (c.d, c.d));

            // 2^((p - 1) / 4) = 2^(2^253 - 5) = (2^(2^250 - 1))^8 * 2^3
            Fe unused;
            c.sqrtMinusOne = mul (squareTimes (powTwo250MinusOne (feFromSmall (2), unused), 3), feFromSmall (8));
            return c;
        }();

        return constants;
    }

    /** (X : Y : Z), x = X/Z, y = Y/Z. */
    struct ProjectivePoint
    {
        Fe X, Y, Z;
    };

    /** (X : Y : Z : T) with x = X/Z, y = Y/Z and xy = T/Z. */
    struct ExtendedPoint
    {
        Fe X, Y, Z, T;
    };

    /** The result of an addition or doubling before its final products: x = E/G, y = H/F. */
    struct CompletedPoint
    {
        Fe E, G, H, F;
    };

    /** An addend prepared for repeated use: (Y + X, Y - X, Z, 2dT). */
    struct CachedPoint
    {
        Fe yPlusX, yMinusX, Z, twoDT;
    };

    /** An affine addend (Z = 1): (y + x, y - x, 2dxy). */
    struct AffineCachedPoint
    {
        Fe yPlusX, yMinusX, twoDXY;
    };

    inline ProjectivePoint toProjective (const CompletedPoint& p) noexcept
    {
        return { mul (p.E, p.F), mul (p.H, p.G), mul (p.G, p.F) };
    }

    inline ExtendedPoint toExtended (const CompletedPoint& p) noexcept
    {
        return { mul (p.E, p.F), mul (p.H, p.G), mul (p.G, p.F), mul (p.E, p.H) };
    }

    inline CachedPoint toCached (const ExtendedPoint& p) noexcept
    {
        return { add (p.Y, p.X), sub (p.Y, p.X), p.Z, mul (p.T, curveConstants().twoD) };
    }

    inline CompletedPoint doubled (const ProjectivePoint& p) noexcept
    {
        const auto a = square (p.X);
        const auto b = square (p.Y);
        const auto zz = square (p.Z);
        const auto c = add (zz, zz);
        const auto h = add (a, b);
        const auto e = sub (square (add (p.X, p.Y)), h); // 2XY
        const auto g = sub (b, a); // Y^2 - X^2
        const auto f = sub (add (c, a), b); // 2Z^2 - (Y^2 - X^2)
        return { e, g, h, f };
    }

    inline CompletedPoint doubled (const ExtendedPoint& p) noexcept
    {
        return doubled (ProjectivePoint { p.X, p.Y, p.Z });
    }

    /** p + q when negateQ is false, p - q when it is true. */
    inline CompletedPoint added (const ExtendedPoint& p, const CachedPoint& q, bool negateQ) noexcept
    {
        const auto a = mul (sub (p.Y, p.X), negateQ ? q.yPlusX : q.yMinusX);
        const auto b = mul (add (p.Y, p.X), negateQ ? q.yMinusX : q.yPlusX);
        const auto c = mul (p.T, q.twoDT);
        const auto zz = mul (p.Z, q.Z);
        const auto d = add (zz, zz);
        return { sub (b, a), negateQ ? sub (d, c) : add (d, c), add (b, a), negateQ ? add (d, c) : sub (d, c) };
    }

    inline CompletedPoint added (const ExtendedPoint& p, const AffineCachedPoint& q, bool negateQ) noexcept
    {
        const auto a = mul (sub (p.Y, p.X), negateQ ? q.yPlusX : q.yMinusX);
        const auto b = mul (add (p.Y, p.X), negateQ ? q.yMinusX : q.yPlusX);
        const auto c = mul (p.T, q.twoDXY);
        const auto d = add (p.Z, p.Z);
        return { sub (b, a), negateQ ? sub (d, c) : add (d, c), add (b, a), negateQ ? add (d, c) : sub (d, c) };
    }

    /** RFC 8032 section 5.1.3. */
    bool decodePoint (ExtendedPoint& out, const std::uint8_t* encoded) noexcept
    {
        if (! isCanonicalFieldEncoding (encoded))
            return false;

        const auto& k = curveConstants();
        const bool xSign = (encoded[31] >> 7) != 0;
        const auto y = feFromBytes (encoded);
        const auto yy = square (y);
        const auto u = sub (yy, feOne);
        const auto v = add (mul (yy, k.d), feOne);

        // x = u v^3 (u v^7)^((p - 5) / 8) is a square root of u/v if one exists, up to a factor sqrt(-1)
        const auto v3 = mul (square (v), v);
        const auto v7 = mul (square (v3), v);
        auto x = mul (mul (u, v3), powPMinus5Over8 (mul (u, v7)));
        const auto vxx = mul (v, square (x));

        if (! feEquals (vxx, u))
        {
            if (! feIsZero (add (vxx, u)))
                return false;

            x = mul (x, k.sqrtMinusOne);
        }

        if (xSign && feIsZero (x))
            return false;

        if (feIsNegative (x) != xSign)
            x = negate (x);

        out = { x, y, feOne, mul (x, y) };
        return true;
    }

    void encodePoint (std::uint8_t* out, const ProjectivePoint& p) noexcept
    {
        const auto zInverse = invert (p.Z);
        const auto x = mul (p.X, zInverse);
        feToBytes (out, mul (p.Y, zInverse));
        out[31] |= (std::uint8_t) (feIsNegative (x) ? 0x80 : 0);
    }

    //==============================================================================
    // Scalars modulo the group order L = 2^252 + 27742317777372353535851937790883648493.

    constexpr u64 groupOrder[4] = { 0x5812631a5cf5d3edull, 0x14def9dea2f79cd6ull, 0, 0x1000000000000000ull };

    // floor(2^512 / L), for Barrett reduction (Menezes et al., Handbook of Applied Cryptography, 14.42).
    constexpr u64 barrettFactor[5] = { 0xed9ce5a30a2c131bull, 0x2106215d086329a7ull, 0xffffffffffffffebull, 0xffffffffffffffffull, 0x000000000000000full };

    struct Scalar
    {
        u64 v[4];
    };

    /** Compares a number of `size` limbs with L (missing limbs of L are 0). */
    int compareWithOrder (const u64* a, int size) noexcept
    {
        for (int i = size - 1; i >= 0; --i)
        {
            const u64 l = i < 4 ? groupOrder[i] : 0;

            if (a[i] != l)
                return a[i] < l ? -1 : 1;
        }

        return 0;
    }

    bool isCanonicalScalar (const std::uint8_t* s) noexcept
    {
        const u64 limbs[4] = { load64 (s), load64 (s + 8), load64 (s + 16), load64 (s + 24) };
        return compareWithOrder (limbs, 4) < 0;
    }

    Scalar scalarFromCanonicalBytes (const std::uint8_t* s) noexcept
    {
        return { { load64 (s), load64 (s + 8), load64 (s + 16), load64 (s + 24) } };
    }

    /** out = a * b over limbs; out has na + nb limbs. */
    void multiplyLimbs (u64* out, const u64* a, int na, const u64* b, int nb) noexcept
    {
        for (int i = 0; i < na + nb; ++i)
            out[i] = 0;

        for (int i = 0; i < na; ++i)
        {
            u64 carry = 0;

            for (int j = 0; j < nb; ++j)
            {
                const u128 t = (u128) a[i] * b[j] + out[i + j] + carry;
                out[i + j] = (u64) t;
                carry = (u64) (t >> 64);
            }

            out[i + nb] = carry;
        }
    }

    /** Subtracts b from a in place over `size` limbs, modulo 2^(64 size). */
    void subtractLimbs (u64* a, const u64* b, int size) noexcept
    {
        u64 borrow = 0;

        for (int i = 0; i < size; ++i)
        {
            const u128 t = (u128) a[i] - b[i] - borrow;
            a[i] = (u64) t;
            borrow = (u64) (t >> 64) & 1;
        }
    }

    /** A 64-byte little-endian number (a SHA-512 digest) modulo L. */
    Scalar reduceWide (const std::uint8_t* bytes) noexcept
    {
        u64 x[8];

        for (int i = 0; i < 8; ++i)
            x[i] = load64 (bytes + 8 * i);

        // q = floor(floor(x / 2^192) * mu / 2^320) is at most 2 below floor(x / L)
        u64 q2[10];
        multiplyLimbs (q2, x + 3, 5, barrettFactor, 5);
        const u64* q3 = q2 + 5;

        u64 qTimesL[9];
        multiplyLimbs (qTimesL, q3, 5, groupOrder, 4);

        u64 r[5] = { x[0], x[1], x[2], x[3], x[4] };
        subtractLimbs (r, qTimesL, 5);

        const u64 order[5] = { groupOrder[0], groupOrder[1], groupOrder[2], groupOrder[3], 0 };

        while (compareWithOrder (r, 5) >= 0)
            subtractLimbs (r, order, 5);

        return { { r[0], r[1], r[2], r[3] } };
    }

    /** Width-w non-adjacent form: odd digits below 2^(w-1) in magnitude, each followed by w-1 zeros. */
    void computeNonAdjacentForm (std::int8_t* digits, const Scalar& s, int width) noexcept
    {
        const u64 limbs[5] = { s.v[0], s.v[1], s.v[2], s.v[3], 0 };
        const u64 windowSize = u64 (1) << width;
        const u64 windowMask = windowSize - 1;

        std::memset (digits, 0, 256);
        u64 carry = 0;
        int position = 0;

        while (position < 256)
        {
            const int limb = position / 64, bit = position % 64;
            u64 bits = limbs[limb] >> bit;

            if (bit + width > 64)
                bits |= limbs[limb + 1] << (64 - bit);

            const u64 window = carry + (bits & windowMask);

            if ((window & 1) == 0)
            {
                ++position;
                continue;
            }

            if (window < windowSize / 2)
            {
                carry = 0;
                digits[position] = (std::int8_t) window;
            }
            else
            {
                carry = 1;
                digits[position] = (std::int8_t) ((int) window - (int) windowSize);
            }

            position += width;
        }
    }

    //==============================================================================
    // [S]B - [k]A by interleaved windowed non-adjacent forms: 8-bit windows over a fixed table of odd
    // multiples of B, 5-bit windows over odd multiples of A computed per call.

    constexpr int baseWindow = 8;
    constexpr int baseTableSize = 1 << (baseWindow - 2); // B, 3B, ..., 127B
    constexpr int keyWindow = 5;
    constexpr int keyTableSize = 1 << (keyWindow - 2); // A, 3A, ..., 15A

    struct BaseTable
    {
        AffineCachedPoint multiples[baseTableSize];
    };

    const BaseTable& baseTable() noexcept
    {
        static const BaseTable table = []
        {
            // B is the point with y = 4/5 and even x.
            std::uint8_t encoded[32];
            feToBytes (encoded, mul (feFromSmall (4), invert (feFromSmall (5))));
            ExtendedPoint base;
            decodePoint (base, encoded);

            const auto twiceBase = toCached (toExtended (doubled (base)));
            const auto twoD = curveConstants().twoD;

            BaseTable t;
            auto multiple = base;

            for (int i = 0; i < baseTableSize; ++i)
            {
                const auto zInverse = invert (multiple.Z);
                const auto x = mul (multiple.X, zInverse);
                const auto y = mul (multiple.Y, zInverse);
                t.multiples[i] = { freeze (add (y, x)), freeze (sub (y, x)), mul (mul (x, y), twoD) };
                multiple = toExtended (added (multiple, twiceBase, false));
            }

            return t;
        }();

        return table;
    }

    ProjectivePoint baseTimesSMinusKeyTimesK (const Scalar& s, const ExtendedPoint& key, const Scalar& k) noexcept
    {
        std::int8_t sDigits[256], kDigits[256];
        computeNonAdjacentForm (sDigits, s, baseWindow);
        computeNonAdjacentForm (kDigits, k, keyWindow);

        CachedPoint keyMultiples[keyTableSize];
        keyMultiples[0] = toCached (key);
        const auto twiceKey = toCached (toExtended (doubled (key)));

        auto multiple = key;

        for (int i = 1; i < keyTableSize; ++i)
        {
            multiple = toExtended (added (multiple, twiceKey, false));
            keyMultiples[i] = toCached (multiple);
        }

        const auto& bases = baseTable().multiples;

        int i = 255;

        while (i >= 0 && sDigits[i] == 0 && kDigits[i] == 0)
            --i;

        ProjectivePoint r { feZero, feOne, feOne };

        for (; i >= 0; --i)
        {
            auto t = doubled (r);

            if (kDigits[i] != 0)
            {
                const int digit = kDigits[i];
                t = added (toExtended (t), keyMultiples[(digit > 0 ? digit : -digit) / 2], digit > 0);
            }

            if (sDigits[i] != 0)
            {
                const int digit = sDigits[i];
                t = added (toExtended (t), bases[(digit > 0 ? digit : -digit) / 2], digit < 0);
            }

            r = toProjective (t);
        }

        return r;
    }
} // namespace

bool verifyEd25519 (const std::uint8_t* publicKey32,
                    const std::uint8_t* message,
                    std::size_t messageSize,
                    const std::uint8_t* signature64)
{
    const auto* encodedR = signature64;
    const auto* encodedS = signature64 + 32;

    if (! isCanonicalScalar (encodedS) || ! isCanonicalFieldEncoding (encodedR))
        return false;

    ExtendedPoint key;

    if (! decodePoint (key, publicKey32))
        return false;

    Sha512 hasher;
    hasher.update (encodedR, 32);
    hasher.update (publicKey32, 32);
    hasher.update (message, messageSize);
    const auto k = reduceWide (hasher.finish().data());

    // Comparing encodings stands in for decoding R: an R that is not a canonical encoding of a
    // curve point can never equal the encoding of a computed point.
    std::uint8_t expectedR[32];
    encodePoint (expectedR, baseTimesSMinusKeyTimesK (scalarFromCanonicalBytes (encodedS), key, k));
    return std::memcmp (expectedR, encodedR, 32) == 0;
}
} // namespace dorva
