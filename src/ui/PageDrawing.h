#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dorva::ui
{
/** The title and subtitle at the top of a page (the settings and account pages). */
void drawViewHeader (juce::Graphics& g, int width, const juce::String& title, const juce::String& subtitle);

/** A card of a page: the panel, its icon and title, and a subtitle when there is one. */
void drawSectionCard (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, const juce::String& subtitle, int icon);

/** A setting's label and, below it, its description in at most two lines. */
void drawSettingRow (juce::Graphics& g, float x, float y, float width, const juce::String& label, const juce::String& description);

/** A folder shown in a box 30 high, in warning colours when it is not what it should be. */
void drawPathBox (juce::Graphics& g, float x, float y, float width, const juce::String& path, bool warn);
} // namespace dorva::ui
