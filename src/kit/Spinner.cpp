#include "kit/Spinner.h"

#include "kit/ControlGeometry.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

Spinner::Spinner()
{
    setInterceptsMouseClicks (false, false);
    turn.start (1000 / 60);
}

Spinner::~Spinner() = default;

void Spinner::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);

    if (area.isEmpty())
        return;

    juce::Path arc;
    arc.addCentredArc (area.getCentreX(), area.getCentreY(), area.getWidth() * 0.5f, area.getHeight() * 0.5f, rotationNow (0.005), 0.0f, 4.2f, true);
    g.setColour (Palette::accent);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace orlvane::ui
