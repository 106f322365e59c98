// The main window as the application makes it, over a real model started from a cached library
// with no server to reach: its properties as Windows sees them, its size limits, what closing it
// does with and without starting with the system, what it tells the model about being on
// screen, and showWindow bringing a hidden or minimised window back as it was.

#include "AppHarness.h"
#include "app/TitleBar.h"

namespace dorva::test
{
namespace
{
    using native::TitleBarButton;

    juce::String yesNo (bool b) { return b ? "yes" : "no"; }
    juce::String sizeOf (juce::Rectangle<int> r) { return juce::String (r.getWidth()) + " x " + juce::String (r.getHeight()); }
    juce::String pointText (juce::Point<int> p) { return juce::String (p.x) + ", " + juce::String (p.y); }

    class DorvaWindowTest : public OnAppHarness
    {
    protected:
        /** Presses the title bar's close button and waits until the window has had it. */
        void pressClose (const std::function<bool()>& done)
        {
            native::press (window, TitleBarButton::close);
            EXPECT_TRUE (runUntil (done, 5000));
            harness.settle();
        }
    };
} // namespace

TEST_F (DorvaWindowTest, PropertiesAsMade)
{
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto style = native::frameStyle (window);
    const auto content = harness.contentAtCreation;

    struct Row
    {
        const char* property;
        juce::String actual, expected;
    };

    const Row rows[] = {
        { "title", window.getName(), "Orlvane Audio Manager" },
        { "title in the system's title bar", native::windowText (window), "Orlvane Audio Manager" },
        { "background colour", window.getBackgroundColour().toString(), juce::Colour (0xff07090c).toString() },
        { "native title bar", yesNo (window.isUsingNativeTitleBar()), "yes" },
        { "caption in the frame", yesNo (style.caption), "yes" },
        { "close button (system menu)", yesNo (style.systemMenu), "yes" },
        { "minimise button", yesNo (style.minimiseBox), "yes" },
        { "maximise button", yesNo (style.maximiseBox), "yes" },
        { "resizable", yesNo (window.isResizable()), "yes" },
        { "sizing border", yesNo (style.sizingBorder), "yes" },
        { "content is the main view", yesNo (dynamic_cast<ui::MainComponent*> (window.getContentComponent()) != nullptr), "yes" },
        { "content size", sizeOf (content), "1240 x 820" },
        { "content fills the client area", sizeOf (window.getContentComponent()->getBounds()), sizeOf (native::clientArea (window)) },
        { "content centred on the main display", pointText (content.getCentre()), pointText (display->userArea.getCentre()) },
        { "visible at creation", yesNo (harness.visibleAtCreation), "no" },
        { "shown by the system at creation", yesNo (harness.systemShowedItAtCreation), "no" },
        { "on the desktop at creation", yesNo (harness.onDesktopAtCreation), "yes" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.property;
}

// The first size on displays too small for it: the content shrinks until the window with its
// frame fits, down to the window's minimum, and the title bar stays on the display.
TEST (DorvaWindowFirstPlace, FitsTheDisplay)
{
    const juce::BorderSize<int> frame (31, 8, 8, 8);

    struct Case
    {
        const char* display;
        juce::Rectangle<int> userArea;
        juce::BorderSize<int> frame;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        { "1920 x 1200", { 0, 0, 1920, 1160 }, frame, { 340, 170, 1240, 820 } },
        { "exactly the window", { 0, 0, 1256, 859 }, frame, { 8, 31, 1240, 820 } },
        { "1920 x 1080 at 150 %", { 0, 0, 1280, 680 }, frame, { 20, 31, 1240, 641 } },
        { "1366 x 768", { 0, 0, 1366, 728 }, frame, { 63, 31, 1240, 689 } },
        { "under the minimum", { 0, 0, 800, 600 }, frame, { 8, 31, 984, 641 } },
        { "a second display's area", { -1280, 100, 1280, 680 }, frame, { -1260, 131, 1240, 641 } },
        { "no frame", { 0, 0, 1280, 720 }, {}, { 20, 0, 1240, 720 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DorvaWindow::initialContentBounds (c.userArea, c.frame), c.expected) << c.display;
}

// The limits hold for the whole window with its frame.
TEST_F (DorvaWindowTest, RefusesSizesOutsideItsLimits)
{
    const auto before = native::frameBounds (window);

    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };

    const Case cases[] = {
        { 500, 300, 1000, 680 },
        { 999, 679, 1000, 680 },
        { 1000, 680, 1000, 680 },
        { 1500, 900, 1500, 900 },
        { 4000, 3000, 4000, 3000 },
        { 4001, 3001, 4000, 3000 },
        { 6000, 5000, 4000, 3000 },
        { 500, 3500, 1000, 3000 },
    };

    for (const auto& c : cases)
    {
        native::requestFrameSize (window, c.width, c.height);
        harness.settle (10);
        EXPECT_EQ (sizeOf (native::frameBounds (window)), juce::String (c.expectedWidth) + " x " + juce::String (c.expectedHeight))
            << "asked for " << c.width << " x " << c.height;
    }

    native::requestFrameSize (window, before.getWidth(), before.getHeight());
    harness.settle (10);
    EXPECT_EQ (native::frameBounds (window), before);
}

// Starting with the system, closing hides the window to the tray and the program goes on; the
// first close records that the user has met the tray, later ones write nothing.
TEST_F (DorvaWindowTest, ClosingWhileStartingWithTheSystemHidesToTheTray)
{
    harness.show();
    harness.choosePage (ui::MainComponent::settingsPage);
    ASSERT_EQ (harness.mainComponent().getCurrentPage(), (int) ui::MainComponent::settingsPage);
    const auto frame = native::frameBounds (window);
    const auto file = settingsFile();
    ASSERT_FALSE (file.exists());

    {
        BroadcastCounter broadcasts (model);
        pressClose ([this]
                    { return ! window.isVisible(); });
        EXPECT_EQ (broadcasts.count, 0) << "welcoming needs no redraw";
    }

    EXPECT_FALSE (native::isWindowVisible (window));
    EXPECT_EQ (harness.application->quitRequests, 0);
    EXPECT_TRUE (tray.isOnDesktop());
    EXPECT_FALSE (harness.modelTakesWindowAsShown());

    ASSERT_TRUE (file.existsAsFile());
    const auto written = parseSettings (file.loadFileAsString());
    EXPECT_TRUE (written.welcomed);
    EXPECT_TRUE (written.launchAtLogin);
    EXPECT_TRUE (model.getSettings().welcomed);

    // the tray icon brings back the same window, on the same page, at the same place and size
    native::pressTrayIcon (tray, native::TrayPress::left);
    EXPECT_TRUE (runUntil ([this]
                           { return window.isActiveWindow(); },
                           5000));
    EXPECT_TRUE (native::isWindowVisible (window));
    EXPECT_EQ (native::frameBounds (window), frame);
    EXPECT_EQ (harness.mainComponent().getCurrentPage(), (int) ui::MainComponent::settingsPage);
    EXPECT_TRUE (harness.modelTakesWindowAsShown());

    // a later close leaves settings.json alone
    ASSERT_TRUE (file.deleteFile());
    pressClose ([this]
                { return ! window.isVisible(); });
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (harness.application->quitRequests, 0);

    harness.show();
    harness.choosePage (ui::MainComponent::libraryPage);
}

// Without starting with the system, closing ends the program: the application is asked to quit
// and the window stays as it is until the program comes down.
TEST_F (DorvaWindowTest, ClosingWithoutStartingWithTheSystemQuits)
{
    model.getSettings().launchAtLogin = false;
    harness.show();

    pressClose ([this]
                { return harness.application->quitRequests > 0; });

    EXPECT_EQ (harness.application->quitRequests, 1);
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (native::isWindowVisible (window));
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (model.getSettings().welcomed);
    EXPECT_TRUE (harness.modelTakesWindowAsShown());
}

// Showing the window after a while in the tray refreshes the stale library at once; hiding it
// tells the model, whose timer then leaves the server alone.
TEST_F (DorvaWindowTest, TellsTheModelWhetherItIsOnScreen)
{
    harness.show();
    EXPECT_TRUE (harness.modelTakesWindowAsShown());

    harness.hide();
    EXPECT_FALSE (harness.modelTakesWindowAsShown());

    ASSERT_EQ (model.getBusy(), 0);
    showWindow (&window);
    EXPECT_EQ (model.getBusy(), 1) << "the library, older than a minute, is refreshed as the window shows";
    EXPECT_TRUE (runUntil ([this]
                           { return window.isActiveWindow(); },
                           5000));
    EXPECT_TRUE (harness.refreshesDone());
    EXPECT_TRUE (harness.modelTakesWindowAsShown());
}

// Becoming the active window tells the model the window is shown; losing that state tells it
// nothing.
TEST_F (DorvaWindowTest, BecomingActiveTellsTheModel)
{
    harness.show();

    {
        native::OtherActiveWindow other;
        ASSERT_TRUE (runUntil ([this]
                               { return ! window.isActiveWindow(); },
                               5000))
            << "another program's window did not become active";
        EXPECT_TRUE (harness.modelTakesWindowAsShown());

        // the model has come to take the window as hidden while it stayed on screen
        model.setWindowShown (false);
        native::activate (window);
        ASSERT_TRUE (runUntil ([this]
                               { return window.isActiveWindow(); },
                               5000));
        EXPECT_TRUE (window.isVisible());
        EXPECT_TRUE (harness.modelTakesWindowAsShown());
    }
}

// Minimising leaves the model's view as it was; showWindow restores the window to its size,
// in front with the keyboard focus.
TEST_F (DorvaWindowTest, ShowWindowRestoresAMinimisedWindow)
{
    harness.show();
    const auto frame = native::frameBounds (window);

    native::press (window, TitleBarButton::minimise);
    ASSERT_TRUE (runUntil ([this]
                           { return native::isIconic (window) && window.isMinimised(); },
                           5000));
    harness.settle();
    EXPECT_TRUE (harness.modelTakesWindowAsShown()) << "a minimised window stays shown for the model";

    showWindow (&window);
    EXPECT_TRUE (runUntil ([this]
                           { return window.isActiveWindow(); },
                           5000));
    EXPECT_FALSE (native::isIconic (window));
    EXPECT_FALSE (window.isMinimised());
    EXPECT_TRUE (native::isForeground (window));
    EXPECT_TRUE (window.hasKeyboardFocus (true)) << "the keyboard goes to the window";
    EXPECT_EQ (native::frameBounds (window), frame);
    EXPECT_TRUE (window.isShowing());
    EXPECT_TRUE (harness.modelTakesWindowAsShown());

    // before the window exists, showWindow does nothing
    showWindow (nullptr);
}

TEST_F (DorvaWindowTest, DarkTitleBar)
{
    showWindow (&window);
    ASSERT_TRUE (runUntil ([this]
                           { return window.isShowing(); },
                           5000));

    if (native::underWine())
        GTEST_SKIP() << "Wine's DwmSetWindowAttribute is a stub that returns S_OK and keeps nothing: the dark title bar shows only on Windows";

    // Windows 10 from build 19041 keeps the dark mode, Windows 11 also the caption's colour; a
    // system that knows the colour knows the dark mode
    const auto attributes = native::titleBarAttributes (window);
    ASSERT_TRUE (attributes.darkMode.has_value() || ! attributes.captionColour.has_value());

    if (attributes.darkMode.has_value())
    {
        EXPECT_TRUE (*attributes.darkMode);
    }

    if (attributes.captionColour.has_value())
    {
        EXPECT_EQ (*attributes.captionColour, titleBarColour);
    }
}
} // namespace dorva::test
