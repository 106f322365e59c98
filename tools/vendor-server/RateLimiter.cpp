#include "RateLimiter.h"

#include <algorithm>

namespace orlvane::vendor
{
RateLimiter::RateLimiter (int l, std::int64_t w, std::size_t m)
{
    configure (l, w, m);
}

void RateLimiter::configure (int l, std::int64_t w, std::size_t m)
{
    clear();
    limit = std::max (l, 1);
    window = std::max<std::int64_t> (w, 1);
    maxKeys = std::max<std::size_t> (m, 1);
}

void RateLimiter::dropOld (Entry& entry, std::int64_t now) const
{
    const auto firstInWindow = std::find_if (entry.times.begin(), entry.times.end(), [&] (std::int64_t t)
                                             { return t > now - window; });
    entry.times.erase (entry.times.begin(), firstInWindow);
}

bool RateLimiter::allows (const std::string& key, std::int64_t now, std::int64_t& retryAfter)
{
    const auto e = entries.find (key);

    if (e == entries.end())
        return true;

    dropOld (e->second, now);

    if (e->second.times.empty())
    {
        erase (e);
        return true;
    }

    if ((int) e->second.times.size() < limit)
        return true;

    retryAfter = e->second.times.front() + window - now;
    return false;
}

void RateLimiter::count (const std::string& key, std::int64_t now)
{
    auto e = entries.find (key);

    if (e == entries.end())
    {
        makeRoom (now);
        e = entries.emplace (key, Entry {}).first;
        e->second.place = recency.insert (recency.end(), e);
    }
    else
    {
        recency.splice (recency.end(), recency, e->second.place);
    }

    auto& times = e->second.times;
    dropOld (e->second, now);
    times.push_back (now);

    if ((int) times.size() > limit)
        times.erase (times.begin(), times.end() - limit);
}

void RateLimiter::makeRoom (std::int64_t now)
{
    // the least recently counted key has the oldest last event: when it is still in the window,
    // every other key is too
    while (! recency.empty() && recency.front()->second.times.back() <= now - window)
        erase (recency.front());

    while (entries.size() >= maxKeys)
        erase (recency.front());
}

void RateLimiter::erase (Table::iterator entry)
{
    recency.erase (entry->second.place);
    entries.erase (entry);
}

void RateLimiter::forget (const std::string& key)
{
    if (const auto e = entries.find (key); e != entries.end())
        erase (e);
}

void RateLimiter::clear()
{
    recency.clear();
    entries.clear();
}
} // namespace orlvane::vendor
