#include "platform/TitleBar.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace dorva::platform
{
namespace
{
    /** Wine names itself through an export of its ntdll. */
    bool underWine()
    {
        const auto ntdll = GetModuleHandleW (L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
    }

    /** A plain top-level window of this thread, destroyed when it goes. */
    struct TopLevelWindow
    {
        TopLevelWindow()
            : handle (CreateWindowExW (0, L"STATIC", L"title bar test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr))
        {
        }
        ~TopLevelWindow()
        {
            if (handle != nullptr)
                DestroyWindow (handle);
        }

        HWND handle;
    };
} // namespace

TEST (TitleBar, NothingWithoutAWindow)
{
    const auto none = setDarkTitleBar (nullptr, colourReference (7, 9, 12));
    EXPECT_FALSE (none.darkMode);
    EXPECT_FALSE (none.captionColour);

    // a handle whose window has gone is not handed to the window manager
    HWND gone = nullptr;
    {
        TopLevelWindow window;
        ASSERT_NE (window.handle, nullptr);
        gone = window.handle;
    }
    const auto stale = setDarkTitleBar (gone, colourReference (7, 9, 12));
    EXPECT_FALSE (stale.darkMode);
    EXPECT_FALSE (stale.captionColour);
}

TEST (TitleBar, AskedOfALiveWindow)
{
    TopLevelWindow window;
    ASSERT_NE (window.handle, nullptr);
    const auto result = setDarkTitleBar (window.handle, colourReference (7, 9, 12));

    if (underWine())
    {
        // Wine's DwmSetWindowAttribute accepts every attribute and draws nothing
        EXPECT_TRUE (result.darkMode);
        EXPECT_TRUE (result.captionColour);
        GTEST_SKIP() << "whether the title bar is drawn dark in the colour 0x000c0907 only the Desktop Window Manager of real Windows shows (10 from build 19041 for the dark mode, 11 for the caption colour)";
    }

    // a system that knows the caption colour knows the dark mode too (Windows 11); Windows 10
    // before build 19041 knows neither
    EXPECT_TRUE (result.darkMode || ! result.captionColour);
}
} // namespace dorva::platform
