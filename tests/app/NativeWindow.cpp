#include "NativeWindow.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

namespace dorva::test::native
{
namespace
{
    HWND handleOf (juce::Component& component)
    {
        return (HWND) component.getWindowHandle();
    }

    juce::Rectangle<int> fromRect (const RECT& r)
    {
        return { (int) r.left, (int) r.top, (int) (r.right - r.left), (int) (r.bottom - r.top) };
    }

    //==============================================================================
    using NotifyFunction = BOOL (WINAPI*) (DWORD, PNOTIFYICONDATAW);

    NotifyFunction originalNotify = nullptr;
    void** notifySlot = nullptr;
    std::vector<NotificationAreaSpy::Call> notifyCalls;

    void iconSize (HICON icon, int& width, int& height)
    {
        ICONINFO info {};

        if (icon == nullptr || GetIconInfo (icon, &info) == 0)
            return;

        BITMAP bitmap {};

        if (info.hbmColor != nullptr && GetObjectW (info.hbmColor, sizeof (bitmap), &bitmap) != 0)
        {
            width = (int) bitmap.bmWidth;
            height = (int) bitmap.bmHeight;
        }

        if (info.hbmColor != nullptr)
            DeleteObject (info.hbmColor);

        if (info.hbmMask != nullptr)
            DeleteObject (info.hbmMask);
    }

    BOOL WINAPI recordingNotify (DWORD message, PNOTIFYICONDATAW data)
    {
        NotificationAreaSpy::Call call;
        call.message = (juce::uint32) message;

        if (data != nullptr)
        {
            call.window = data->hWnd;
            call.hasTip = (data->uFlags & NIF_TIP) != 0;

            if (call.hasTip)
                call.tip = juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) data->szTip));

            call.hasIcon = (data->uFlags & NIF_ICON) != 0;

            if (call.hasIcon)
                iconSize (data->hIcon, call.iconWidth, call.iconHeight);
        }

        notifyCalls.push_back (call);
        return originalNotify (message, data);
    }

    /** The slot of this executable's import table through which it calls the function. */
    void** importSlot (const char* library, const char* function)
    {
        auto* base = (BYTE*) GetModuleHandleW (nullptr);
        const auto* dos = (const IMAGE_DOS_HEADER*) base;
        const auto* nt = (const IMAGE_NT_HEADERS*) (base + dos->e_lfanew);
        const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

        if (imports.VirtualAddress == 0)
            return nullptr;

        for (auto* d = (IMAGE_IMPORT_DESCRIPTOR*) (base + imports.VirtualAddress); d->Name != 0; ++d)
        {
            if (lstrcmpiA ((const char*) (base + d->Name), library) != 0)
                continue;

            auto* names = (IMAGE_THUNK_DATA*) (base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
            auto* slots = (IMAGE_THUNK_DATA*) (base + d->FirstThunk);

            for (; names->u1.AddressOfData != 0; ++names, ++slots)
            {
                if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                    continue;

                const auto* byName = (const IMAGE_IMPORT_BY_NAME*) (base + names->u1.AddressOfData);

                if (std::strcmp ((const char*) byName->Name, function) == 0)
                    return (void**) &slots->u1.Function;
            }
        }

        return nullptr;
    }

    bool replaceSlot (void** slot, void* value)
    {
        DWORD previous = 0;

        if (VirtualProtect (slot, sizeof (void*), PAGE_READWRITE, &previous) == 0)
            return false;

        *slot = value;
        VirtualProtect (slot, sizeof (void*), previous, &previous);
        return true;
    }
} // namespace

FrameStyle frameStyle (juce::Component& window)
{
    const auto style = (DWORD) GetWindowLongPtrW (handleOf (window), GWL_STYLE);
    return { (style & WS_CAPTION) == WS_CAPTION,
             (style & WS_SYSMENU) != 0,
             (style & WS_MINIMIZEBOX) != 0,
             (style & WS_MAXIMIZEBOX) != 0,
             (style & WS_THICKFRAME) != 0 };
}

TitleBarAttributes titleBarAttributes (juce::Component& window)
{
    using Get = HRESULT (WINAPI*) (HWND, DWORD, PVOID, DWORD);
    TitleBarAttributes attributes;
    const auto dwm = LoadLibraryW (L"dwmapi.dll");
    const auto get = dwm != nullptr ? reinterpret_cast<Get> (reinterpret_cast<void*> (GetProcAddress (dwm, "DwmGetWindowAttribute"))) : nullptr;

    if (get == nullptr)
        return attributes;

    constexpr DWORD immersiveDarkMode = 20, captionColour = 35;
    constexpr DWORD unanswered = 0xfefefefe;
    DWORD value = unanswered;

    if (SUCCEEDED (get (handleOf (window), immersiveDarkMode, &value, sizeof (value))) && value != unanswered)
        attributes.darkMode = value != 0;

    value = unanswered;

    if (SUCCEEDED (get (handleOf (window), captionColour, &value, sizeof (value))) && value != unanswered)
        attributes.captionColour = (juce::uint32) value;

    return attributes;
}

bool underWine()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

juce::String windowText (juce::Component& window)
{
    WCHAR text[256] {};
    GetWindowTextW (handleOf (window), text, 255);
    return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text));
}

juce::Rectangle<int> frameBounds (juce::Component& window)
{
    RECT r {};
    GetWindowRect (handleOf (window), &r);
    return fromRect (r);
}

juce::Rectangle<int> clientArea (juce::Component& window)
{
    RECT r {};
    GetClientRect (handleOf (window), &r);
    POINT origin { 0, 0 };
    ClientToScreen (handleOf (window), &origin);
    return fromRect (r) + juce::Point<int> ((int) origin.x, (int) origin.y);
}

bool isWindowVisible (juce::Component& window) { return IsWindowVisible (handleOf (window)) != 0; }
bool isIconic (juce::Component& window) { return IsIconic (handleOf (window)) != 0; }
bool isForeground (juce::Component& window) { return GetForegroundWindow() == handleOf (window); }

void press (juce::Component& window, TitleBarButton button)
{
    SendMessageW (handleOf (window), WM_SYSCOMMAND, button == TitleBarButton::close ? SC_CLOSE : SC_MINIMIZE, 0);
}

void requestFrameSize (juce::Component& window, int width, int height)
{
    SetWindowPos (handleOf (window), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

OtherActiveWindow::OtherActiveWindow()
{
    // the desktop belongs to another process (Wine's explorer), as another program's window would
    handle = GetDesktopWindow();

    if (handle != nullptr)
        SetForegroundWindow ((HWND) handle);
}

OtherActiveWindow::~OtherActiveWindow() = default;

bool OtherActiveWindow::isActive() const
{
    return handle != nullptr && GetForegroundWindow() == (HWND) handle;
}

void activate (juce::Component& window)
{
    SetForegroundWindow (handleOf (window));
}

void pressTrayIcon (juce::Component& trayIcon, TrayPress press)
{
    // the message JUCE's tray icon asks the notification area to send it
    constexpr UINT trayNotify = WM_USER + 100;
    const auto down = press == TrayPress::left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    const auto up = press == TrayPress::left ? WM_LBUTTONUP : WM_RBUTTONUP;
    SendMessageW (handleOf (trayIcon), trayNotify, 0, down);
    SendMessageW (handleOf (trayIcon), trayNotify, 0, up);
}

NotificationAreaSpy::NotificationAreaSpy()
{
    notifySlot = importSlot ("shell32.dll", "Shell_NotifyIconW");

    if (notifySlot == nullptr)
        return;

    originalNotify = (NotifyFunction) *notifySlot;
    listening = replaceSlot (notifySlot, (void*) &recordingNotify);
}

NotificationAreaSpy::~NotificationAreaSpy()
{
    if (listening)
        replaceSlot (notifySlot, (void*) originalNotify);
}

std::vector<NotificationAreaSpy::Call> NotificationAreaSpy::callsFor (juce::Component& trayIcon) const
{
    std::vector<Call> calls;

    for (const auto& call : notifyCalls)
        if (call.window == trayIcon.getWindowHandle())
            calls.push_back (call);

    return calls;
}
} // namespace dorva::test::native
