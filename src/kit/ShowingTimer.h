#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orlvane::ui
{

/** A steady tick for what a component animates, that runs only while the component is on the
    screen: visible, with every parent visible, in a window that is neither hidden nor minimised.
    Hiding any of them (the program closed to its tray) stops the tick; showing them again starts
    it. Nothing is watched while it is not started, so an idle control costs nothing. */
class ShowingTimer : private juce::Timer
{
public:
    ShowingTimer (juce::Component& owner, std::function<void()> tick);
    ~ShowingTimer() override;

    void start (int intervalMs);
    void stop();

    /** Started by its owner, whether or not it ticks now. */
    bool isStarted() const noexcept { return interval > 0; }
    /** Ticking now: started, and the component on the screen. */
    bool isTicking() const noexcept { return isTimerRunning(); }

private:
    class Watcher;

    void update();
    void timerCallback() override;

    juce::Component& component;
    std::function<void()> tick;
    int interval = 0;
    std::unique_ptr<Watcher> watcher;

    JUCE_DECLARE_NON_COPYABLE (ShowingTimer)
};

} // namespace orlvane::ui
