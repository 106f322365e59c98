#include "kit/IconButton.h"

#include "kit/ButtonAccessibility.h"
#include "kit/ControlGeometry.h"
#include "kit/Icons.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

IconButton::IconButton (Icon iconToUse, const juce::String& tooltip)
    : KeyedButton (tooltip)
    , icon (iconToUse)
{
    setTooltip (tooltip);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

IconButton::~IconButton() = default;

void IconButton::setIcon (Icon newIcon)
{
    if (newIcon != icon)
    {
        icon = newIcon;
        repaint();
    }
}

void IconButton::setSpinning (bool shouldSpin)
{
    if (shouldSpin == spinning)
        return;

    spinning = shouldSpin;

    if (spinning)
        spin.start (1000 / 60);
    else
        spin.stop();

    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    // the tooltip, not the name given at construction: owners set it again in the current language
    return std::make_unique<ButtonAccessibility> (*this, juce::AccessibilityRole::button, ButtonAccessibility::Label::tooltip);
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto enabled = isEnabled();
    const auto hover = shouldDrawButtonAsHighlighted && enabled;
    const auto pressed = shouldDrawButtonAsDown && enabled;
    const auto toggled = getToggleState();
    const auto inner = innerBounds (*this);
    const auto r = inner.getHeight() * 0.5f;

    const auto background = pressed ? 0.09f : ((hover || toggled) ? (toggled ? 0.09f : 0.06f) : 0.0f);

    if (background > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (background));
        g.fillRoundedRectangle (inner, juce::jmin (r, 10.0f));
    }

    if (keys.showsFocus())
        FocusCue::drawRing (g, inner, juce::jmin (r, 10.0f), Palette::accent.withAlpha (0.9f));

    const auto side = 0.52f * juce::jmin (inner.getWidth(), inner.getHeight());
    const auto iconArea = juce::Rectangle<float> (side, side).withCentre (inner.getCentre());
    auto colour = ! enabled ? Palette::textMuted : ((hover || toggled) ? Palette::text : Palette::textSecondary);

    if (spinning)
    {
        g.addTransform (juce::AffineTransform::rotation (rotationNow (0.006), iconArea.getCentreX(), iconArea.getCentreY()));
        colour = Palette::accent;
    }

    drawIcon (g, icon, iconArea, colour, 1.7f);
}

} // namespace orlvane::ui
