#include "app/TitleBar.h"

namespace dorva
{
void styleTitleBar (juce::Component& component)
{
    if (! component.isOnDesktop())
        return;

    if (auto* peer = component.getPeer())
        platform::setDarkTitleBar (peer->getNativeHandle(), titleBarColour);
}
} // namespace dorva
