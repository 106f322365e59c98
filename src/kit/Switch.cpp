#include "kit/Switch.h"

#include "kit/ButtonAccessibility.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

Switch::Switch()
    : KeyedButton ({})
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

std::unique_ptr<juce::AccessibilityHandler> Switch::createAccessibilityHandler()
{
    // on or off is the checked state, which the screen reader words in its own language; no
    // value text, which would be English here
    return std::make_unique<ButtonAccessibility> (*this, juce::AccessibilityRole::toggleButton, ButtonAccessibility::Label::tooltip);
}

void Switch::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool /*shouldDrawButtonAsDown*/)
{
    const auto enabled = isEnabled();
    const auto hover = shouldDrawButtonAsHighlighted && enabled;
    const auto on = getToggleState();
    const auto centreY = (float) getHeight() * 0.5f;

    if (! enabled)
        g.beginTransparencyLayer (0.35f);

    const auto track = juce::Rectangle<float> (0.5f, centreY - 11.5f, 40.0f, 23.0f);
    g.setColour (on ? Palette::accent : (hover ? Palette::lineStrong.brighter (0.2f) : Palette::lineStrong));
    g.fillRoundedRectangle (track, 11.5f);

    if (keys.showsFocus())
        FocusCue::drawRing (g, track, 11.5f, on ? Palette::text.withAlpha (0.9f) : Palette::accent.withAlpha (0.9f));

    const auto knob = juce::Rectangle<float> (on ? 20.0f : 3.0f, centreY - 9.0f, 18.0f, 18.0f);
    g.setColour (on ? Palette::onAccent.withAlpha (0.25f) : juce::Colours::black.withAlpha (0.3f));
    g.fillEllipse (knob.translated (0.0f, 1.0f));
    g.setColour (on ? juce::Colours::white : Palette::textSecondary);
    g.fillEllipse (knob);

    if (! enabled)
        g.endTransparencyLayer();
}

} // namespace orlvane::ui
