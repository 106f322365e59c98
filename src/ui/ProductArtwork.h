#pragma once

#include "base/Product.h"

#include <juce_graphics/juce_graphics.h>

namespace dorva::ui
{
/** A product's artwork in the area: its picture when valid, else its initials, over a dark
    gradient with a glow of the product's colour and a fade at the bottom. With topCornersOnly
    the lower corners stay square. */
void drawProductArtwork (juce::Graphics& g, const Product& product, const juce::Image& picture, juce::Rectangle<float> area, float corner, bool topCornersOnly);

/** Up to two upper-case initials: the first characters of the name's parts split at blanks and
    hyphens. */
juce::String productInitials (const juce::String& name);
} // namespace dorva::ui
