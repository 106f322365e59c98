// The server's limit tables on a clock of the test's own: windows that slide, and a table that
// stays within its size whatever number of keys arrives.

#include "RateLimiter.h"

#include <gtest/gtest.h>

using orlvane::vendor::RateLimiter;

namespace
{
bool allowed (RateLimiter& limiter, const std::string& key, std::int64_t now)
{
    std::int64_t retryAfter = -1;
    return limiter.allows (key, now, retryAfter);
}

std::int64_t retryAfter (RateLimiter& limiter, const std::string& key, std::int64_t now)
{
    std::int64_t seconds = -1;
    return limiter.allows (key, now, seconds) ? -1 : seconds;
}
} // namespace

TEST (RateLimiter, AKeyHasItsLimitInASlidingWindow)
{
    RateLimiter limiter (3, 100, 10);

    for (const std::int64_t t : { 1000, 1010, 1050 })
    {
        EXPECT_TRUE (allowed (limiter, "a", t)) << t;
        limiter.count ("a", t);
    }

    EXPECT_FALSE (allowed (limiter, "a", 1060));
    EXPECT_EQ (retryAfter (limiter, "a", 1060), 40) << "until the first event leaves the window";
    EXPECT_TRUE (allowed (limiter, "b", 1060)) << "another key has a count of its own";
    EXPECT_FALSE (allowed (limiter, "a", 1099));
    EXPECT_TRUE (allowed (limiter, "a", 1100)) << "the event of 1000 has left the window";

    limiter.count ("a", 1100);
    EXPECT_FALSE (allowed (limiter, "a", 1100));
    EXPECT_EQ (retryAfter (limiter, "a", 1100), 10);

    limiter.forget ("a");
    EXPECT_TRUE (allowed (limiter, "a", 1100));
    EXPECT_EQ (limiter.keys(), 0u);
}

TEST (RateLimiter, AKeyWhoseEventsAllLeftTheWindowIsDropped)
{
    RateLimiter limiter (2, 100, 10);
    limiter.count ("a", 1000);
    limiter.count ("b", 1050);
    EXPECT_EQ (limiter.keys(), 2u);

    EXPECT_TRUE (allowed (limiter, "a", 1100));
    EXPECT_EQ (limiter.keys(), 1u) << "looking a key up drops it once it has no events in the window";

    limiter.count ("c", 1200);
    EXPECT_EQ (limiter.keys(), 1u) << "a new key clears away the expired ones";
}

TEST (RateLimiter, AFullTableDropsTheExpiredFirstThenTheLeastRecentlyCounted)
{
    RateLimiter limiter (2, 100, 3);
    limiter.count ("old", 1000);
    limiter.count ("x", 1080);
    limiter.count ("y", 1090);
    limiter.count ("y", 1090);

    // "old" has left the window: it goes, and x keeps its count
    limiter.count ("z", 1101);
    EXPECT_EQ (limiter.keys(), 3u);
    limiter.count ("x", 1102);
    EXPECT_FALSE (allowed (limiter, "x", 1102)) << "x kept its first event";

    // every key in the window: the one counted least recently (y, last at 1090) goes
    limiter.count ("w", 1103);
    EXPECT_EQ (limiter.keys(), 3u);
    EXPECT_TRUE (allowed (limiter, "y", 1103)) << "y was dropped, so its count starts afresh";
    EXPECT_FALSE (allowed (limiter, "x", 1103));

    // a flood of new keys never grows the table beyond its size
    for (int i = 0; i < 10000; ++i)
        limiter.count ("flood-" + std::to_string (i), 1104);

    EXPECT_EQ (limiter.keys(), 3u);
}

TEST (RateLimiter, AKeyKeepsNoMoreTimesThanItsLimit)
{
    RateLimiter limiter (2, 100, 3);

    // counting goes on past the limit (the caller counts what it has refused, or not): the
    // oldest times go, so the key frees up when its newest times leave the window
    for (std::int64_t t = 1000; t < 1050; ++t)
        limiter.count ("a", t);

    EXPECT_EQ (retryAfter (limiter, "a", 1050), 1048 + 100 - 1050);
}
