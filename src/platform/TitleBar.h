#pragma once

#include <juce_core/juce_core.h>

namespace dorva::platform
{
/** A colour as the Desktop Window Manager takes it (a COLORREF: 0x00bbggrr). */
constexpr juce::uint32 colourReference (juce::uint8 red, juce::uint8 green, juce::uint8 blue)
{
    return (juce::uint32) red | ((juce::uint32) green << 8) | ((juce::uint32) blue << 16);
}

/** What the Desktop Window Manager accepted of a dark title bar. */
struct TitleBarResult
{
    bool darkMode = false;
    bool captionColour = false;
};

/** Asks the Desktop Window Manager to draw the title bar of a top-level window dark
    (DWMWA_USE_IMMERSIVE_DARK_MODE) in the given caption colour (DWMWA_CAPTION_COLOR). Windows
    versions that do not know an attribute refuse it and keep their default title bar, which is
    all that happens then. Nothing is done for a null handle; the native build does nothing. */
TitleBarResult setDarkTitleBar (void* nativeWindowHandle, juce::uint32 captionColour);
} // namespace dorva::platform
