#pragma once

#include "platform/TitleBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dorva
{
/** The title bar's colour: the window background (red 7, green 9, blue 12). */
inline constexpr juce::uint32 titleBarColour = platform::colourReference (7, 9, 12);

/** Gives a window on the desktop the program's dark title bar; a component that is not on the
    desktop is left alone. Best effort: a system that refuses keeps its default title bar. */
void styleTitleBar (juce::Component& component);
} // namespace dorva
