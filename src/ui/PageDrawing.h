#pragma once

#include "kit/Icons.h"

#include <juce_graphics/juce_graphics.h>

namespace dorva::ui
{
/** The title and subtitle at the top of a page (the settings and account pages). */
void drawViewHeader (juce::Graphics& g, int width, const juce::String& title, const juce::String& subtitle);

/** A card of a page: the panel, its icon and title, and a subtitle when there is one. */
void drawSectionCard (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, const juce::String& subtitle, orlvane::ui::Icon icon);

/** A setting's label and, below it, its description in at most two lines. */
void drawSettingRow (juce::Graphics& g, float x, float y, float width, const juce::String& label, const juce::String& description);

/** A folder shown in a box 30 high, in warning colours when it is not what it should be. */
void drawPathBox (juce::Graphics& g, float x, float y, float width, const juce::String& path, bool warn);

/** The letter of an account's avatar: the first character of its e-mail address in capitals
    ("ł" gives "Ł"); empty for an empty address. */
juce::String avatarLetter (const juce::String& email);

/** An account's avatar (the account page's and the sidebar's): a circle in the accent's light to
    dark shades with the address's letter in the middle. */
void drawAvatar (juce::Graphics& g, juce::Rectangle<float> circle, const juce::String& email, float letterHeight);
} // namespace dorva::ui
