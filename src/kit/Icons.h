#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orlvane::ui
{

/** The icon set: ids 1 to 51, each drawn on a 24 x 24 grid; none is no icon. */
enum class Icon : int
{
    none = 0,
    library = 1,
    updates = 2,
    account = 3,
    sliders = 4,
    download = 5,
    installed = 6,
    close = 7,
    refresh = 8,
    openInBrowser = 9,
    play = 10,
    starFilled = 11,
    dot = 12,
    upload = 13,
    trash = 14,
    plugIn = 15,
    app = 16,
    folder = 17,
    search = 18,
    filter = 19,
    star = 20,
    notice = 21,
    error = 22,
    warning = 23,
    help = 24,
    signOut = 25,
    signIn = 26,
    mail = 27,
    lock = 28,
    key = 29,
    globe = 30,
    bell = 31,
    home = 32,
    gear = 33,
    computer = 34,
    chevronLeft = 35,
    chevronRight = 36,
    chevronDown = 37,
    chevronUp = 38,
    plus = 39,
    minus = 40,
    tick = 41,
    link = 42,
    clock = 43,
    calendar = 44,
    tag = 45,
    package = 46,
    shield = 47,
    musicNote = 48,
    waveform = 49,
    headphones = 50,
    menu = 51,

    first = library,
    last = menu
};

/** Icons 10 to 12 are filled shapes; all others are stroked lines. */
inline bool isFilled (Icon icon) { return icon >= Icon::play && icon <= Icon::dot; }

/** The icon's path, scaled from the 24-unit grid into the area; empty for 0 or an unknown id. */
juce::Path iconPath (Icon icon, juce::Rectangle<float> area);

/** Draws the icon in the colour: filled for icons 10 to 12, otherwise stroked with
    strokeWidth x area width / 20, curved joints and rounded caps. Id 0 draws nothing. */
void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float strokeWidth);

} // namespace orlvane::ui
