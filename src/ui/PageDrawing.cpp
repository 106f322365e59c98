#include "ui/PageDrawing.h"

#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "kit/TextHelpers.h"

namespace dorva::ui
{
using orlvane::ui::font;
using orlvane::ui::Palette;

void drawViewHeader (juce::Graphics& g, int width, const juce::String& title, const juce::String& subtitle)
{
    const auto textWidth = (float) juce::jmax (0, width - 80);

    g.setColour (Palette::text);
    g.setFont (font (30.0f, 700));
    g.drawText (title, juce::Rectangle<float> (40.0f, 30.0f, textWidth, 40.0f), juce::Justification::centredLeft, false);

    g.setColour (Palette::textTertiary);
    g.setFont (font (15.0f, 500));
    g.drawText (subtitle, juce::Rectangle<float> (40.0f, 70.0f, textWidth, 24.0f), juce::Justification::centredLeft, true);
}

void drawSectionCard (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, const juce::String& subtitle, orlvane::ui::Icon icon)
{
    orlvane::ui::drawPanel (g, area, 16.0f, false);
    orlvane::ui::drawIcon (g, icon, { area.getX() + 24.0f, area.getY() + 23.0f, 20.0f, 20.0f }, Palette::accent, 1.6f);

    const auto textWidth = juce::jmax (0.0f, area.getWidth() - 80.0f);

    g.setColour (Palette::text);
    g.setFont (font (17.0f, 600));
    g.drawText (title, juce::Rectangle<float> (area.getX() + 56.0f, area.getY() + 20.0f, textWidth, 26.0f), juce::Justification::centredLeft, false);

    if (subtitle.isEmpty())
        return;

    g.setColour (Palette::textTertiary);
    g.setFont (font (14.0f, 500));
    g.drawText (subtitle, juce::Rectangle<float> (area.getX() + 56.0f, area.getY() + 46.0f, textWidth, 20.0f), juce::Justification::centredLeft, true);
}

void drawSettingRow (juce::Graphics& g, float x, float y, float width, const juce::String& label, const juce::String& description)
{
    width = juce::jmax (0.0f, width);

    g.setColour (Palette::text);
    g.setFont (font (15.0f, 600));
    g.drawText (label, juce::Rectangle<float> (x, y, width, 22.0f), juce::Justification::centredLeft, true);

    if (description.isEmpty())
        return;

    g.setColour (Palette::textTertiary);
    g.setFont (font (13.5f, 500));
    g.drawFittedText (description, juce::Rectangle<float> (x, y + 22.0f, width, 36.0f).toNearestInt(), juce::Justification::topLeft, 2, 1.0f);
}

void drawPathBox (juce::Graphics& g, float x, float y, float width, const juce::String& path, bool warn)
{
    width = juce::jmax (0.0f, width);
    const juce::Rectangle<float> box (x, y, width, 30.0f);

    g.setColour (Palette::field);
    g.fillRoundedRectangle (box, 8.0f);

    // inset by half a pixel so that the 1-pixel outline covers whole pixels
    g.setColour (warn ? Palette::warning.withAlpha (0.5f) : Palette::line);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, width - 1.0f), 29.0f, 8.0f, 1.0f);

    orlvane::ui::drawIcon (g, orlvane::ui::Icon::folder, { x + 10.0f, y + 7.0f, 16.0f, 16.0f }, warn ? Palette::warning : Palette::textTertiary, 1.5f);

    g.setColour (Palette::textSecondary);
    g.setFont (font (13.5f, 500));
    g.drawText (path, juce::Rectangle<float> (x + 34.0f, y, juce::jmax (0.0f, width - 44.0f), 30.0f), juce::Justification::centredLeft, true);
}

juce::String avatarLetter (const juce::String& email)
{
    return orlvane::ui::upperCase (email.substring (0, 1));
}

void drawAvatar (juce::Graphics& g, juce::Rectangle<float> circle, const juce::String& email, float letterHeight)
{
    g.setGradientFill (juce::ColourGradient (Palette::accentLight, circle.getTopLeft(), Palette::accentDark, circle.getBottomRight(), false));
    g.fillEllipse (circle);

    g.setColour (Palette::onAccent);
    g.setFont (font (letterHeight, 700));
    g.drawText (avatarLetter (email), circle, juce::Justification::centred, false);
}
} // namespace dorva::ui
