#include "ui/ProductArtwork.h"

#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "kit/TextHelpers.h"

namespace dorva::ui
{
using orlvane::ui::Palette;

juce::String productInitials (const juce::String& name)
{
    juce::StringArray parts;
    parts.addTokens (name, " -", {});
    parts.removeEmptyStrings();

    juce::String initials;

    for (const auto& part : parts)
    {
        if (initials.length() >= 2)
            break;

        initials << orlvane::ui::upperCase (juce::String::charToString (part[0]));
    }

    return initials;
}

void drawProductArtwork (juce::Graphics& g, const Product& product, const juce::Image& picture, juce::Rectangle<float> area, float corner, bool topCornersOnly)
{
    if (area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, true, true, ! topCornersOnly, ! topCornersOnly);
    g.reduceClipRegion (clip);

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0f1217), y, juce::Colour (0xff090b0e), y + h));
    g.fillRect (area);

    orlvane::ui::drawGlow (g, { x + w / 2.0f, y + h / 2.0f + 0.18f * h }, 0.62f * w, juce::Colour (product.accent), topCornersOnly ? 0.22f : 0.18f);

    if (picture.isValid())
    {
        orlvane::ui::drawImageFitted (g, picture, area.reduced (0.06f * w, 0.08f * h), false, 1.0f);
    }
    else
    {
        juce::ColourGradient fill (Palette::text, 0.0f, y + 0.25f * h, Palette::textMuted, 0.0f, y + h - 0.2f * h, false);
        fill.addColour (0.55, Palette::textSecondary);
        g.setGradientFill (fill);
        g.setFont (orlvane::ui::font (0.42f * h, 700));
        g.drawText (productInitials (product.name), area, juce::Justification::centred, false);
    }

    const juce::Rectangle<float> fade (x, y + 0.7f * h, w, 0.3f * h);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, fade.getY(), Palette::surface.withAlpha (0.85f), fade.getBottom()));
    g.fillRect (fade);
}
} // namespace dorva::ui
