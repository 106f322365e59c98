#include "platform/TitleBar.h"

#include <windows.h>

#include <dwmapi.h>

namespace dorva::platform
{
namespace
{
    // named here: older SDK headers do not have them
    constexpr DWORD useImmersiveDarkMode = 20;
    constexpr DWORD captionColourAttribute = 35;
} // namespace

TitleBarResult setDarkTitleBar (void* nativeWindowHandle, juce::uint32 captionColour)
{
    TitleBarResult result;
    const auto window = static_cast<HWND> (nativeWindowHandle);

    if (window == nullptr || ! IsWindow (window))
        return result;

    const BOOL dark = TRUE;
    result.darkMode = SUCCEEDED (DwmSetWindowAttribute (window, useImmersiveDarkMode, &dark, sizeof (dark)));

    const COLORREF colour = captionColour;
    result.captionColour = SUCCEEDED (DwmSetWindowAttribute (window, captionColourAttribute, &colour, sizeof (colour)));
    return result;
}
} // namespace dorva::platform
