#pragma once

#include "base/Notice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace dorva::ui
{
/** Tells the screen reader of each notice once, when its toast appears (oldest first); an error
    at a higher priority than a success. */
class NoticeAnnouncer
{
public:
    using Announce = std::function<void (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority)>;

    /** Announces through the given function; by default through the system's screen reader. */
    explicit NoticeAnnouncer (Announce announce = {});

    /** Announces the notices of the list that were not there before. */
    void update (const std::vector<Notice>& notices);

private:
    Announce announce;
    int lastAnnounced = -1;
};
} // namespace dorva::ui
