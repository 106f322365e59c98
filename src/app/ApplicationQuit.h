#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace dorva
{
/** Asks the running application to quit, as a quit request of the system would. */
inline void requestApplicationQuit()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

/** What the window's close button and the tray menu's last item call to end the program. */
using QuitRequest = std::function<void()>;
} // namespace dorva
