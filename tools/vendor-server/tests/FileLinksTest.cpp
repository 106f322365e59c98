// The signed installer addresses on a clock of the test's own.

#include "FileLinks.h"

#include <gtest/gtest.h>

using orlvane::vendor::FileLinks;

namespace
{
struct Query
{
    std::string expires, signature;
};

/** The expiry and signature of an address the server made. */
Query queryOf (const std::string& address)
{
    const auto value = [&address] (const std::string& name)
    {
        const auto start = address.find (name + "=");

        if (start == std::string::npos)
            return std::string();

        const auto from = start + name.size() + 1;
        return address.substr (from, address.find ('&', from) - from);
    };

    return { value ("expires"), value ("signature") };
}
} // namespace

TEST (FileLinks, AnAddressIsValidUpToButNotIncludingItsExpirySecond)
{
    const std::int64_t made = 1700000000, lifetime = 900;
    const FileLinks links ("https://localhost:8443", lifetime);
    const std::string name = "Aurora Reverb 2.1.0 Setup (x64).exe";
    const auto address = links.address (name, made);
    EXPECT_EQ (address.rfind ("https://localhost:8443/files/Aurora%20Reverb%202.1.0%20Setup%20%28x64%29.exe?expires=1700000900&signature=", 0), 0u) << address;
    const auto [expires, signature] = queryOf (address);

    struct Case
    {
        const char* what;
        std::int64_t at;
        FileLinks::Verdict verdict;
    };

    const Case cases[] = {
        { "the second it was made", made, FileLinks::Verdict::valid },
        { "a clock a day behind", made - 86400, FileLinks::Verdict::valid },
        { "the last second before its expiry", made + lifetime - 1, FileLinks::Verdict::valid },
        { "its expiry second", made + lifetime, FileLinks::Verdict::expired },
        { "a second after", made + lifetime + 1, FileLinks::Verdict::expired },
    };

    for (const auto& c : cases)
        EXPECT_EQ (links.check (name, expires, signature, c.at), c.verdict) << c.what;
}

TEST (FileLinks, OnlyTheServersOwnSignatureForThatFileAndExpiryCounts)
{
    const std::int64_t now = 1700000000;
    const FileLinks links ("https://localhost:8443", 900);
    const std::string name = "Tidal Delay 3.0.1 Setup.exe";
    const auto [expires, signature] = queryOf (links.address (name, now));
    auto flipped = signature;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';

    struct Case
    {
        const char* what;
        std::string name, expires, signature;
        FileLinks::Verdict verdict;
    };

    const Case cases[] = {
        { "as made", name, expires, signature, FileLinks::Verdict::valid },
        { "no expiry", name, "", signature, FileLinks::Verdict::missing },
        { "no signature", name, expires, "", FileLinks::Verdict::missing },
        { "another file", "Ember Drive 1.4.0 Setup.exe", expires, signature, FileLinks::Verdict::invalid },
        { "a later expiry", name, std::to_string (now + 3600), signature, FileLinks::Verdict::invalid },
        { "a signed expiry spelt with a sign", name, "+" + expires, signature, FileLinks::Verdict::invalid },
        { "one character of the signature changed", name, expires, flipped, FileLinks::Verdict::invalid },
        { "the signature cut short", name, expires, signature.substr (0, signature.size() - 1), FileLinks::Verdict::invalid },
        { "another server's key", name, expires, queryOf (FileLinks ("https://localhost:8443", 900).address (name, now)).signature, FileLinks::Verdict::invalid },
    };

    for (const auto& c : cases)
        EXPECT_EQ (links.check (c.name, c.expires, c.signature, now), c.verdict) << c.what;
}
