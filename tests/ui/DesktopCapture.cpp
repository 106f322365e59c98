#include "DesktopCapture.h"

#include <juce_events/juce_events.h>

#include <windows.h>

namespace dorva::ui::test
{
namespace
{
    HWND windowTitled (const juce::String& title)
    {
        const auto window = FindWindowW (nullptr, title.toWideCharPointer());
        return window != nullptr && IsWindowVisible (window) ? window : nullptr;
    }
} // namespace

bool waitForWindowTitled (const juce::String& title, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (windowTitled (title) == nullptr)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}

juce::Image captureScreen()
{
    const auto width = GetSystemMetrics (SM_CXSCREEN);
    const auto height = GetSystemMetrics (SM_CYSCREEN);

    if (width <= 0 || height <= 0)
        return {};

    const auto screen = GetDC (nullptr);
    const auto memory = CreateCompatibleDC (screen);
    const auto bitmap = CreateCompatibleBitmap (screen, width, height);
    const auto previous = SelectObject (memory, bitmap);
    const auto copied = BitBlt (memory, 0, 0, width, height, screen, 0, 0, SRCCOPY | CAPTUREBLT) != 0;
    SelectObject (memory, previous);

    juce::Image image;

    if (copied)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        juce::HeapBlock<juce::uint32> pixels ((size_t) width * (size_t) height);

        if (GetDIBits (memory, bitmap, 0, (UINT) height, pixels.get(), &info, DIB_RGB_COLORS) == height)
        {
            image = juce::Image (juce::Image::RGB, width, height, false);
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    data.setPixelColour (x, y, juce::Colour (pixels[(size_t) y * (size_t) width + (size_t) x] | 0xff000000u));
        }
    }

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}

void pressCancelIn (const juce::String& title)
{
    if (const auto window = windowTitled (title))
        PostMessageW (window, WM_COMMAND, MAKEWPARAM (IDCANCEL, BN_CLICKED), 0);
}
} // namespace dorva::ui::test
