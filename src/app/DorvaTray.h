#pragma once

#include "app/ApplicationQuit.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace dorva
{
class Dorva;
}

/** The notification-area icon, shown for as long as the program runs: a click opens the window,
    a right click its menu (open, check for updates, quit). */
class DorvaTray : public juce::SystemTrayIconComponent
{
public:
    enum MenuItem
    {
        openItem = 1,
        checkForUpdatesItem = 2,
        quitItem = 3
    };

    /** quit ends the program (the application's quit request unless a test gives another). */
    explicit DorvaTray (dorva::Dorva& model, dorva::QuitRequest quit = dorva::requestApplicationQuit);
    ~DorvaTray() override;

    /** Opens the window; the application sets it to its showWindow. */
    std::function<void()> onOpen;

    void mouseDown (const juce::MouseEvent&) override;

    /** The menu of a right click, its texts in the current language. */
    static juce::PopupMenu menu();

    /** Does what the menu item with that id stands for; 0 (the menu was dismissed) and unknown
        ids do nothing. */
    void menuItemChosen (int id);

    /** The icon: the application's picture fitted into 64 x 64, centred, on transparency. */
    static juce::Image iconImage();

private:
    void open();

    dorva::Dorva& model;
    dorva::QuitRequest quit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvaTray)
};
