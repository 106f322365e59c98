#pragma once

#include "base/Notice.h"

#include <vector>

namespace dorva
{
/** The model's transient messages: at most a few at a time, the oldest going first, each
    expiring a while after it was posted. Plain state; the model broadcasts its changes. */
class NoticeBoard
{
public:
    explicit NoticeBoard (size_t capacity, double lifetimeMs);

    /** Adds a notice dated `now` (milliseconds), dropping the oldest beyond the capacity. */
    const Notice& post (const juce::String& text, bool isError, double now);

    /** Drops the notice with that id; false when there was none. */
    bool dismiss (int id);

    /** Drops the notices older than the lifetime at `now`; true when any went. */
    bool expire (double now);

    const std::vector<Notice>& getNotices() const { return notices; }

private:
    size_t capacity;
    double lifetimeMs;
    std::vector<Notice> notices;
    int nextId = 1;
};
} // namespace dorva
