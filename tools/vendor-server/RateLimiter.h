#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace orlvane::vendor
{
/** Counts events per key (an e-mail address, a client address) in a sliding window: a key may
    have at most `limit` events in any `window` seconds. The table holds at most `maxKeys` keys,
    so that a flood of distinct keys cannot take the server's memory: when it is full, a key
    whose events have all left the window goes first, else the key counted least recently.
    Not locked: its owner locks.
*/
class RateLimiter
{
public:
    RateLimiter() = default;
    RateLimiter (int limit, std::int64_t window, std::size_t maxKeys);
    RateLimiter (const RateLimiter&) = delete;
    RateLimiter& operator= (const RateLimiter&) = delete;

    /** New rules; forgets every key. */
    void configure (int limit, std::int64_t window, std::size_t maxKeys);

    /** True when the key may have another event now; otherwise retryAfter is set to the seconds
        until it may.
    */
    bool allows (const std::string& key, std::int64_t now, std::int64_t& retryAfter);

    /** Counts an event of the key at now. */
    void count (const std::string& key, std::int64_t now);

    void forget (const std::string& key);
    void clear();

    std::size_t keys() const { return entries.size(); }

private:
    struct Entry;
    using Table = std::map<std::string, Entry>;

    struct Entry
    {
        std::vector<std::int64_t> times; // oldest first, at most limit
        std::list<Table::iterator>::iterator place; // in recency
    };

    void dropOld (Entry& entry, std::int64_t now) const;
    void makeRoom (std::int64_t now);
    void erase (Table::iterator entry);

    int limit = 1;
    std::int64_t window = 1;
    std::size_t maxKeys = 1;
    Table entries;
    std::list<Table::iterator> recency; // least recently counted first
};
} // namespace orlvane::vendor
