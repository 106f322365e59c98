#include "ui/NavigationItem.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"

namespace dorva::ui
{
using orlvane::ui::font;
using orlvane::ui::Palette;

NavigationItem::NavigationItem (int pageToShow, orlvane::ui::Icon iconToUse)
    : RovingItem ({}, Direction::vertical)
    , page (pageToShow)
    , icon (iconToUse)
{
}

void NavigationItem::show (const juce::String& label, int newCount, bool shouldBeSelected)
{
    const auto shownCount = juce::jmax (0, newCount);
    const auto title = shownCount > 0 ? label + ", " + trPlural (shownCount, "{0} update available|{0} updates available") : label;

    if (label != getButtonText() || shownCount != count)
    {
        count = shownCount;
        setButtonText (label);
        repaint();
    }

    setTitle (title);
    setSelected (shouldBeSelected);
}

void NavigationItem::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto item = getLocalBounds().toFloat();
    const auto selected = isSelected();

    if (selected || shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (selected ? 0.06f : 0.035f));
        g.fillRoundedRectangle (item, 11.0f);
    }

    if (selected)
    {
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (item.getX(), item.getY() + 12.0f, 3.0f, 20.0f, 1.5f);
    }

    orlvane::ui::drawIcon (g, icon, { item.getX() + 16.0f, item.getY() + 12.0f, 20.0f, 20.0f }, selected ? Palette::accentLight : Palette::textTertiary, 1.6f);

    g.setColour (selected ? Palette::text : Palette::textSecondary);
    g.setFont (font (15.0f, selected ? 600 : 500));
    g.drawText (getButtonText(), juce::Rectangle<float> (item.getX() + 50.0f, item.getY(), juce::jmax (0.0f, item.getWidth() - 50.0f), 44.0f), juce::Justification::centredLeft, true);

    if (count > 0)
    {
        // the pill centred 24 left of the item's right edge
        const auto width = count < 10 ? 24.0f : 30.0f;
        const juce::Rectangle<float> pill (item.getRight() - 24.0f - width / 2.0f, item.getY() + 11.0f, width, 22.0f);

        g.setColour (Palette::accent);
        g.fillRoundedRectangle (pill, 11.0f);
        g.setColour (Palette::onAccent);
        g.setFont (font (12.5f, 700));
        g.drawText (juce::String (count), pill, juce::Justification::centred, false);
    }

    if (showsFocus())
        orlvane::ui::FocusCue::drawRing (g, item, 11.0f, Palette::accent.withAlpha (0.9f));
}
} // namespace dorva::ui
