#include "ui/FilterChip.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"

namespace dorva::ui
{
using orlvane::ui::Palette;

namespace
{
    juce::Font chipFont() { return orlvane::ui::font (13.5f, 600); }
} // namespace

FilterChip::FilterChip (const juce::String& keyToUse)
    : RovingItem ({}, Direction::horizontal)
    , key (keyToUse)
{
}

float FilterChip::widthFor (const juce::String& label, int count)
{
    return chipFont().getStringWidthFloat (label + "  " + juce::String (count)) + 30.0f;
}

void FilterChip::show (const juce::String& label, int newCount, bool shouldBeSelected, juce::Rectangle<float> newArea)
{
    if (label != getButtonText() || newCount != count || newArea != area)
    {
        count = newCount;
        area = newArea;
        setButtonText (label);
        setBounds (area.getSmallestIntegerContainer());
        repaint();
    }

    setTitle (label);
    setDescription (trPlural (count, "{0} product|{0} products"));
    setSelected (shouldBeSelected);
}

void FilterChip::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // drawn where the parent placed it, between whole pixels too
    const auto chip = area.translated ((float) -getX(), (float) -getY());
    const auto selected = isSelected();

    g.setColour (selected ? Palette::accent.withAlpha (0.12f) : (shouldDrawButtonAsHighlighted ? Palette::raised : Palette::surface));
    g.fillRoundedRectangle (chip, 16.0f);
    g.setColour (selected ? Palette::accent.withAlpha (0.6f) : Palette::line);
    g.drawRoundedRectangle (chip.reduced (0.5f), 16.0f, 1.0f);

    g.setFont (chipFont());
    g.setColour (selected ? Palette::text : Palette::textTertiary);
    g.drawText (getButtonText(), chip.withTrimmedLeft (15.0f), juce::Justification::centredLeft, false);
    g.setColour (selected ? Palette::accentLight : Palette::textMuted);
    g.drawText (juce::String (count), chip.withTrimmedRight (15.0f), juce::Justification::centredRight, false);

    if (showsFocus())
        orlvane::ui::FocusCue::drawRing (g, chip, 16.0f, (selected ? Palette::text : Palette::accent).withAlpha (0.9f));
}
} // namespace dorva::ui
