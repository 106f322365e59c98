#include "kit/ShowingTimer.h"

namespace orlvane::ui
{

// JUCE tells a component of its own visibility only; the watcher listens to every parent too,
// and a minimised or restored window reaches it as a visibility change of the window.
class ShowingTimer::Watcher : public juce::ComponentMovementWatcher
{
public:
    Watcher (juce::Component& c, ShowingTimer& t)
        : juce::ComponentMovementWatcher (&c)
        , timer (t)
    {
    }

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { timer.update(); }
    void componentVisibilityChanged() override { timer.update(); }

private:
    ShowingTimer& timer;
};

ShowingTimer::ShowingTimer (juce::Component& owner, std::function<void()> t)
    : component (owner)
    , tick (std::move (t))
{
}

ShowingTimer::~ShowingTimer()
{
    stopTimer();
}

void ShowingTimer::start (int intervalMs)
{
    interval = juce::jmax (1, intervalMs);

    if (watcher == nullptr)
        watcher = std::make_unique<Watcher> (component, *this);

    stopTimer();
    update();
}

void ShowingTimer::stop()
{
    interval = 0;
    stopTimer();
    watcher.reset();
}

void ShowingTimer::update()
{
    if (interval > 0 && component.isShowing())
    {
        if (! isTimerRunning())
            startTimer (interval);
    }
    else
    {
        stopTimer();
    }
}

void ShowingTimer::timerCallback()
{
    // a change the watcher did not hear of (a parent taken off the screen another way)
    if (! component.isShowing())
    {
        stopTimer();
        return;
    }

    if (tick != nullptr)
        tick();
}

} // namespace orlvane::ui
