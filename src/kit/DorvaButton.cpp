#include "kit/DorvaButton.h"

#include "kit/ButtonAccessibility.h"
#include "kit/ControlGeometry.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

namespace
{
    // The progress in whole percent, or nothing while no fill is shown.
    juce::String progressText (double progress)
    {
        return progress < 0.0 ? juce::String() : juce::String (juce::roundToInt (juce::jlimit (0.0, 1.0, progress) * 100.0)) + "%";
    }

    class ProgressValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ProgressValue (DorvaButton& b)
            : button (b)
        {
        }

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return progressText (button.getProgress()); }
        void setValueAsString (const juce::String&) override {}

    private:
        DorvaButton& button;
    };

    juce::AccessibilityRole roleFor (DorvaButton::Kind kind)
    {
        return kind == DorvaButton::Kind::link ? juce::AccessibilityRole::hyperlink : juce::AccessibilityRole::button;
    }
} // namespace

DorvaButton::DorvaButton (const juce::String& buttonText, Kind kindToUse, Icon iconToUse)
    : KeyedButton (buttonText)
    , kind (kindToUse)
    , icon (iconToUse)
{
    setButtonText (buttonText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

DorvaButton::~DorvaButton() = default;

void DorvaButton::setKind (Kind newKind)
{
    if (newKind != kind)
    {
        const auto roleChanges = roleFor (newKind) != roleFor (kind);
        kind = newKind;

        if (roleChanges)
            invalidateAccessibilityHandler();

        repaint();
    }
}

void DorvaButton::setIcon (Icon newIcon)
{
    if (newIcon != icon)
    {
        icon = newIcon;
        repaint();
    }
}

void DorvaButton::setBusy (bool shouldBeBusy)
{
    if (shouldBeBusy == busy)
        return;

    busy = shouldBeBusy;

    if (busy)
        turn.start (1000 / 60);
    else
        turn.stop();

    repaint();
}

void DorvaButton::setProgress (double newProgress)
{
    if (std::abs (newProgress - progress) <= 0.001)
        return;

    progress = newProgress;
    repaint();

    // No valueChanged notification: JUCE 7.0.5 on Windows makes the new value a BSTR for each
    // one and never frees it, whether or not a client listens, so a download would leave one
    // behind for every percent. Screen readers read the value when they look at the button.
}

std::unique_ptr<juce::AccessibilityHandler> DorvaButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibility> (*this, roleFor (kind), ButtonAccessibility::Label::text, juce::AccessibilityHandler::Interfaces { std::make_unique<ProgressValue> (*this) });
}

juce::Font DorvaButton::textFont() const
{
    return font (compact ? 13.0f : 14.0f, 600);
}

int DorvaButton::getIdealWidth() const
{
    const auto hasIcon = icon != Icon::none || busy;
    return (int) std::ceil (textFont().getStringWidthFloat (getButtonText())
                            + (compact ? 28.0f : 40.0f)
                            + (hasIcon ? 24.0f : 0.0f));
}

void DorvaButton::paintBody (juce::Graphics& g, juce::Rectangle<float> inner, bool hover, bool pressed, juce::Colour& textColour)
{
    const auto r = inner.getHeight() * 0.5f;
    const auto enabled = isEnabled();

    switch (kind)
    {
        case Kind::primary:
        {
            auto top = enabled ? Palette::accent.brighter (0.12f) : Palette::raised.brighter (0.06f);
            auto bottom = enabled ? Palette::accentDeep : Palette::raised;

            if (pressed)
            {
                top = top.darker (0.12f);
                bottom = bottom.darker (0.12f);
            }
            else if (hover)
            {
                top = top.brighter (0.08f);
                bottom = bottom.brighter (0.08f);
            }

            g.setGradientFill (juce::ColourGradient::vertical (top, bottom, inner));
            g.fillRoundedRectangle (inner, r);

            g.setColour (juce::Colours::white.withAlpha (enabled ? 0.28f : 0.05f));
            g.fillRect (juce::Rectangle<float> (inner.getX() + r, std::floor (inner.getY()) + 1.0f, juce::jmax (0.0f, inner.getWidth() - 2.0f * r), 1.0f));

            if (hover)
            {
                g.setColour (Palette::accent.withAlpha (0.25f));
                g.drawRoundedRectangle (inner.expanded (1.5f), r + 1.5f, 2.0f);
            }

            if (! enabled)
            {
                g.setColour (Palette::lineStrong);
                g.drawRoundedRectangle (inner, r, 1.0f);
            }

            textColour = enabled ? Palette::onAccent : Palette::textTertiary;
            break;
        }

        case Kind::secondary:
        case Kind::destructive:
        {
            const auto isSecondary = kind == Kind::secondary;
            g.setColour (pressed ? Palette::raised.darker (0.1f) : (hover ? Palette::raised.brighter (0.05f) : Palette::raised));
            g.fillRoundedRectangle (inner, r);

            g.setColour (hover ? (isSecondary ? Palette::accent : Palette::danger).withAlpha (0.55f) : Palette::lineStrong);
            g.drawRoundedRectangle (inner, r, 1.0f);

            textColour = isSecondary ? Palette::text : Palette::danger.brighter (0.1f);
            break;
        }

        case Kind::quiet:
        {
            const auto toggled = getToggleState();
            const auto alpha = pressed ? 0.08f : (hover ? (toggled ? 0.08f : 0.05f) : (toggled ? 0.08f : 0.0f));

            if (alpha > 0.0f)
            {
                g.setColour (juce::Colours::white.withAlpha (alpha));
                g.fillRoundedRectangle (inner, r);
            }

            textColour = (hover || toggled) ? Palette::text : Palette::textSecondary;
            break;
        }

        case Kind::link:
        default:
            textColour = hover ? Palette::accentLight : Palette::accent;
            break;
    }
}

void DorvaButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto enabled = isEnabled();
    const auto hover = shouldDrawButtonAsHighlighted && enabled;
    const auto pressed = shouldDrawButtonAsDown && enabled;
    const auto inner = innerBounds (*this);
    const auto r = inner.getHeight() * 0.5f;

    juce::Colour textColour;
    paintBody (g, inner, hover, pressed, textColour);

    if (progress >= 0.0)
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path pill;
        pill.addRoundedRectangle (inner, r);
        g.reduceClipRegion (pill);
        g.setColour (Palette::accent.withAlpha (0.22f));
        g.fillRect (inner.withWidth ((float) juce::jlimit (0.0, 1.0, progress) * inner.getWidth()));
    }

    if (keys.showsFocus())
        FocusCue::drawRing (g, inner, r, kind == Kind::primary ? Palette::text.withAlpha (0.9f) : Palette::accent.withAlpha (0.9f));

    if (! enabled && kind != Kind::primary && progress < 0.0 && ! busy)
        textColour = textColour.withAlpha (0.4f);

    const auto f = textFont();
    const auto label = getButtonText();
    const auto textWidth = f.getStringWidthFloat (label);
    const auto bounds = getLocalBounds().toFloat();
    const auto centreY = bounds.getCentreY();
    auto textX = bounds.getCentreX() - textWidth * 0.5f;

    if (icon != Icon::none || busy)
    {
        const auto box = compact ? 15.0f : 16.0f;
        const auto groupWidth = box + (label.isNotEmpty() ? 8.0f : 0.0f) + textWidth;
        const auto iconArea = juce::Rectangle<float> (bounds.getCentreX() - groupWidth * 0.5f, centreY - box * 0.5f, box, box);

        if (busy)
        {
            const auto radius = 0.38f * box;
            const auto angle = rotationNow (0.006);
            juce::Path arc;
            arc.addCentredArc (iconArea.getCentreX(), iconArea.getCentreY(), radius, radius, angle, 0.0f, 4.4f, true);
            g.setColour (textColour);
            g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            drawIcon (g, icon, iconArea, textColour, 1.7f);
        }

        textX = iconArea.getRight() + 8.0f;
    }

    if (label.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (f);
        g.drawText (label, juce::Rectangle<float> (textX, bounds.getY(), textWidth + 4.0f, bounds.getHeight()), juce::Justification::centredLeft, false);

        if (kind == Kind::link && hover)
            g.fillRect (juce::Rectangle<float> (textX, centreY + 9.0f, textWidth, 1.0f));
    }
}

} // namespace orlvane::ui
