#include "model/NoticeBoard.h"

#include <algorithm>

namespace dorva
{
NoticeBoard::NoticeBoard (size_t capacityToUse, double lifetimeMsToUse)
    : capacity (std::max<size_t> (capacityToUse, 1))
    , lifetimeMs (lifetimeMsToUse)
{
}

const Notice& NoticeBoard::post (const juce::String& text, bool isError, double now)
{
    notices.push_back ({ nextId++, text, isError, now });

    while (notices.size() > capacity)
        notices.erase (notices.begin());

    return notices.back();
}

bool NoticeBoard::dismiss (int id)
{
    const auto before = notices.size();
    notices.erase (std::remove_if (notices.begin(), notices.end(), [id] (const Notice& n)
                                   { return n.id == id; }),
                   notices.end());
    return notices.size() != before;
}

bool NoticeBoard::expire (double now)
{
    const auto cutoff = now - lifetimeMs;
    const auto before = notices.size();
    notices.erase (std::remove_if (notices.begin(), notices.end(), [cutoff] (const Notice& n)
                                   { return n.time < cutoff; }),
                   notices.end());
    return notices.size() != before;
}
} // namespace dorva
