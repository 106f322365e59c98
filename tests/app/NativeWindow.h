#pragma once

// The main window and the tray icon as Windows sees them: what the system was told (styles,
// title, frame, the notification area's tooltip), and the system's own ways of pressing the
// title bar's buttons and the tray icon. Windows only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace dorva::test::native
{
/** The window's styles that the user sees in its frame. */
struct FrameStyle
{
    bool caption = false;
    bool systemMenu = false;
    bool minimiseBox = false;
    bool maximiseBox = false;
    bool sizingBorder = false;
};

FrameStyle frameStyle (juce::Component& window);

/** The text Windows shows in the title bar and the taskbar. */
juce::String windowText (juce::Component& window);

/** The whole window with its frame, in screen pixels. */
juce::Rectangle<int> frameBounds (juce::Component& window);

/** The size of the part inside the frame. */
juce::Rectangle<int> clientArea (juce::Component& window);

bool isWindowVisible (juce::Component& window);
bool isIconic (juce::Component& window);
bool isForeground (juce::Component& window);

/** What the Desktop Window Manager holds for the window's title bar; nothing where it answers
    nothing (Wine's is a stub that answers every question with S_OK and leaves it unanswered). */
struct TitleBarAttributes
{
    std::optional<bool> darkMode;
    std::optional<juce::uint32> captionColour; // a COLORREF, 0x00bbggrr
};

TitleBarAttributes titleBarAttributes (juce::Component& window);

/** Whether this is Wine rather than Windows (its ntdll names itself through an export). */
bool underWine();

/** What the title bar's buttons send (WM_SYSCOMMAND), sent as they would be. */
enum class TitleBarButton
{
    close,
    minimise
};

void press (juce::Component& window, TitleBarButton button);

/** Asks Windows for a new frame size, as a program or a drag would; the window may change it. */
void requestFrameSize (juce::Component& window, int width, int height);

/** Makes a window of another process the active one, as a click into another program would: the
    program's window loses the active state without being hidden. */
class OtherActiveWindow
{
public:
    OtherActiveWindow();
    ~OtherActiveWindow();

    bool isActive() const;

private:
    void* handle = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OtherActiveWindow)
};

/** Makes the window the active one again, as a click on it would. */
void activate (juce::Component& window);

/** A press of the tray icon as the notification area reports it to the icon's window. */
enum class TrayPress
{
    left,
    right
};

void pressTrayIcon (juce::Component& trayIcon, TrayPress press);

/** Records what the program hands the notification area (Shell_NotifyIconW) while it lives. */
class NotificationAreaSpy
{
public:
    struct Call
    {
        juce::uint32 message = 0; // NIM_ADD 0, NIM_MODIFY 1, NIM_DELETE 2
        void* window = nullptr;
        bool hasTip = false;
        juce::String tip;
        bool hasIcon = false;
        int iconWidth = 0, iconHeight = 0;
    };

    NotificationAreaSpy();
    ~NotificationAreaSpy();

    /** False when the call could not be intercepted (then nothing is recorded). */
    bool isListening() const { return listening; }

    std::vector<Call> callsFor (juce::Component& trayIcon) const;

    static constexpr juce::uint32 add = 0, modify = 1, remove = 2;

private:
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (NotificationAreaSpy)
};
} // namespace dorva::test::native
