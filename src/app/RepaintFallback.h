#pragma once

#include "kit/ShowingTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** JUCE hands a window's repaints to the system only on the display's vertical blank, which it
    learns from DXGI; where DXGI reports no blank (Wine on a virtual display without a GPU), a
    window would never show a change. This watches the window's blanks and, while none has come
    for 100 ms, hands the waiting repaints over itself, 60 times a second; with working blanks it
    does nothing. It looks only while the window is on the screen: hidden in the tray or
    minimised, nothing of it runs. */
class RepaintFallback : private juce::ComponentPeer::VBlankListener
{
public:
    explicit RepaintFallback (juce::Component& window);
    ~RepaintFallback() override;

    /** Whether it looks at the window now (only while the window is on the screen). */
    bool isWatching() const noexcept { return ticks.isTicking(); }

private:
    void tick();
    void onVBlank() override;
    void detach();

    juce::Component& window;
    juce::ComponentPeer* watched = nullptr;
    juce::uint32 lastBlank = 0;
    orlvane::ui::ShowingTimer ticks { window, [this]
                                      { tick(); } };

    JUCE_DECLARE_NON_COPYABLE (RepaintFallback)
};
