#include "app/RepaintFallback.h"

namespace
{
constexpr int tickMs = 16;
constexpr juce::uint32 silentBlankMs = 100;
} // namespace

RepaintFallback::RepaintFallback (juce::Component& w)
    : window (w)
{
    ticks.start (tickMs);
}

RepaintFallback::~RepaintFallback()
{
    ticks.stop();
    detach();
}

void RepaintFallback::detach()
{
    // a peer that was replaced (a new title bar) took its listeners with it
    if (watched != nullptr && juce::ComponentPeer::isValidPeer (watched))
        watched->removeVBlankListener (this);

    watched = nullptr;
}

void RepaintFallback::onVBlank()
{
    lastBlank = juce::Time::getMillisecondCounter();
}

void RepaintFallback::tick()
{
    auto* peer = window.getPeer();

    if (peer != watched)
    {
        detach();
        watched = peer;

        if (watched != nullptr)
            watched->addVBlankListener (this);

        lastBlank = juce::Time::getMillisecondCounter();
        return;
    }

    if (peer != nullptr && window.isShowing() && juce::Time::getMillisecondCounter() - lastBlank > silentBlankMs)
        peer->performAnyPendingRepaintsNow();
}
