#include "ui/NoticeAnnouncer.h"

namespace dorva::ui
{
NoticeAnnouncer::NoticeAnnouncer (Announce a)
    : announce (std::move (a))
{
    // the screen reader speaks it; a session without one costs nothing (JUCE asks first)
    if (announce == nullptr)
        announce = [] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority)
        { juce::AccessibilityHandler::postAnnouncement (text, priority); };
}

void NoticeAnnouncer::update (const std::vector<Notice>& notices)
{
    // the model numbers its notices in the order it posts them
    for (const auto& notice : notices)
    {
        if (notice.id <= lastAnnounced)
            continue;

        lastAnnounced = notice.id;
        announce (notice.text, notice.isError ? juce::AccessibilityHandler::AnnouncementPriority::high : juce::AccessibilityHandler::AnnouncementPriority::medium);
    }
}
} // namespace dorva::ui
