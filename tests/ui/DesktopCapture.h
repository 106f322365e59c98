#pragma once

// What the system draws outside the program's own components (a native dialog), read back from
// the screen for the gallery. Windows only.

#include <juce_graphics/juce_graphics.h>

namespace dorva::ui::test
{
/** Waits until a top-level window with the title is shown; false when none showed in time. */
bool waitForWindowTitled (const juce::String& title, int timeoutMs);

/** The whole screen as it is now (an invalid image when it cannot be read). */
juce::Image captureScreen();

/** Presses the Cancel button of the dialog with the title. */
void pressCancelIn (const juce::String& title);
} // namespace dorva::ui::test
