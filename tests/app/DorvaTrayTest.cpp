// The tray icon as the application makes it, over a real model: what it hands the notification
// area, what its presses do (delivered as the notification area reports them to the icon's
// window), and its menu's items, texts and actions in English and Polish.

#include "AppHarness.h"

#include "kit/Artwork.h"

namespace dorva::test
{
namespace
{
    using native::TrayPress;

    class DorvaTrayTest : public OnAppHarness
    {
    protected:
        /** The window out of the way but not hidden (hiding costs seconds under Wine). */
        void minimise()
        {
            harness.show();
            native::press (window, native::TitleBarButton::minimise);
            ASSERT_TRUE (runUntil ([this]
                                   { return native::isIconic (window); },
                                   5000));
            harness.settle();
        }

        bool windowOpened()
        {
            return runUntil ([this]
                             { return ! native::isIconic (window) && window.isActiveWindow(); },
                             5000);
        }

        /** The last tooltip the icon handed the notification area. */
        static juce::String lastTip (const std::vector<native::NotificationAreaSpy::Call>& calls)
        {
            juce::String tip;

            for (const auto& call : calls)
                if (call.hasTip && call.message != native::NotificationAreaSpy::remove)
                    tip = call.tip;

            return tip;
        }
    };

    struct MenuLine
    {
        int id;
        juce::String text;
        bool separator, enabled, ticked;
    };

    std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.itemID, item.text, item.isSeparator, item.isEnabled, item.isTicked });
        }

        return lines;
    }
} // namespace

TEST_F (DorvaTrayTest, MenuInBothLanguages)
{
    struct Expected
    {
        const char* language;
        const char* open;
        const char* check;
        const char* quit;
    };

    const Expected languages[] = {
        { "en", "Open Orlvane Audio Manager", "Check for updates", "Quit Orlvane Audio Manager" },
        { "pl", "Otw\xc3\xb3rz Orlvane Audio Manager", "Sprawd\xc5\xba aktualizacje", "Zamknij Orlvane Audio Manager" },
    };

    for (const auto& l : languages)
    {
        SCOPED_TRACE (l.language);
        setLanguage (l.language);
        const auto lines = linesOf (DorvaTray::menu());
        ASSERT_EQ (lines.size(), 4u);

        const MenuLine expected[] = {
            { 1, juce::String::fromUTF8 (l.open), false, true, false },
            { 2, juce::String::fromUTF8 (l.check), false, true, false },
            { 0, {}, true, true, false },
            { 3, juce::String::fromUTF8 (l.quit), false, true, false },
        };

        for (size_t i = 0; i < lines.size(); ++i)
        {
            SCOPED_TRACE ("line " + juce::String ((int) i + 1).toStdString());
            EXPECT_EQ (lines[i].separator, expected[i].separator);

            if (expected[i].separator)
                continue;

            EXPECT_EQ (lines[i].id, expected[i].id);
            EXPECT_EQ (lines[i].text, expected[i].text);
            EXPECT_TRUE (lines[i].enabled);
            EXPECT_FALSE (lines[i].ticked);
        }
    }
}

// The tooltip is the program's name in every language; the icon is 64 x 64.
TEST_F (DorvaTrayTest, WhatTheNotificationAreaIsGiven)
{
    ASSERT_TRUE (harness.notificationArea.isListening());

    const auto calls = harness.notificationArea.callsFor (tray);
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.front().message, native::NotificationAreaSpy::add);
    EXPECT_EQ (lastTip (calls), "Orlvane Audio Manager");

    bool iconGiven = false;

    for (const auto& call : calls)
    {
        if (call.hasIcon)
        {
            iconGiven = true;
            EXPECT_EQ (call.iconWidth, 64);
            EXPECT_EQ (call.iconHeight, 64);
        }
    }

    EXPECT_TRUE (iconGiven);

    // made while the program speaks Polish
    setLanguage ("pl");
    DorvaTray polish (model);
    EXPECT_EQ (lastTip (harness.notificationArea.callsFor (polish)), "Orlvane Audio Manager");
}

TEST_F (DorvaTrayTest, IconImage)
{
    const auto image = DorvaTray::iconImage();
    EXPECT_EQ (image.getWidth(), 64);
    EXPECT_EQ (image.getHeight(), 64);
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

    // the application's square picture fills the whole area
    const auto picture = orlvane::ui::appIconImage();
    ASSERT_EQ (picture.getWidth(), picture.getHeight());
    const auto expected = picture.rescaled (64, 64, juce::Graphics::highResamplingQuality);
    int farPixels = 0;

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto a = image.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            if (std::abs (a.getAlpha() - b.getAlpha()) > 40 || std::abs (a.getRed() - b.getRed()) > 40 || std::abs (a.getGreen() - b.getGreen()) > 40)
                ++farPixels;
        }

    EXPECT_LT (farPixels, 64) << "the icon is not the application's picture fitted into 64 x 64";
}

TEST_F (DorvaTrayTest, LeftPressOpensTheWindowRightPressTheMenu)
{
    minimise();

    native::pressTrayIcon (tray, TrayPress::right);
    harness.settle (100);
    EXPECT_TRUE (native::isIconic (window)) << "the menu opens, not the window";
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu was open";
    harness.settle();
    EXPECT_TRUE (native::isIconic (window)) << "dismissing the menu does nothing";
    EXPECT_EQ (harness.application->quitRequests, 0);

    native::pressTrayIcon (tray, TrayPress::left);
    EXPECT_TRUE (windowOpened());
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

// What each item does once picked (the menu's popup itself is a JUCE window, which the test
// dismisses above; the pick is handed over as the popup's result handler does).
TEST_F (DorvaTrayTest, WhatEachMenuItemDoes)
{
    ASSERT_EQ (model.getState(), SignInState::signedIn);

    minimise();
    tray.menuItemChosen (DorvaTray::openItem);
    EXPECT_TRUE (windowOpened());
    EXPECT_EQ (model.getBusy(), 0);

    minimise();
    ASSERT_TRUE (harness.refreshesDone());
    tray.menuItemChosen (DorvaTray::checkForUpdatesItem);
    EXPECT_EQ (model.getBusy(), 1) << "checking for updates refreshes";
    EXPECT_TRUE (windowOpened());
    EXPECT_TRUE (harness.refreshesDone());
    EXPECT_EQ (harness.application->quitRequests, 0);

    minimise();

    for (int nothing : { 0, 4, -1 })
    {
        tray.menuItemChosen (nothing);
        EXPECT_EQ (model.getBusy(), 0) << nothing;
        EXPECT_EQ (harness.application->quitRequests, 0) << nothing;
    }

    harness.settle (100);
    EXPECT_TRUE (native::isIconic (window)) << "a dismissed menu opened the window";

    tray.menuItemChosen (DorvaTray::quitItem);
    EXPECT_EQ (harness.application->quitRequests, 1);
    harness.settle (100);
    EXPECT_TRUE (native::isIconic (window)) << "quitting does not open the window";

    harness.show();
}

// Signed out, checking for updates sends nothing and still opens the window.
TEST_F (DorvaTrayTest, CheckForUpdatesWhileSignedOut)
{
    Dorva signedOut (unreachableServer());
    ASSERT_EQ (signedOut.getState(), SignInState::signedOut);
    DorvaTray other (signedOut);
    int opened = 0;
    other.onOpen = [&]
    { ++opened; };

    other.menuItemChosen (DorvaTray::checkForUpdatesItem);
    EXPECT_EQ (signedOut.getBusy(), 0);
    EXPECT_EQ (opened, 1);
}
} // namespace dorva::test
