#pragma once

#include "app/ApplicationQuit.h"
#include "app/RepaintFallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace dorva
{
class Dorva;
}

/** The main window: the native title bar over the program's main view. Closing it hides it to
    the notification area while the program starts with the system, otherwise it ends the
    program. It is made hidden; showWindow brings it up. */
class DorvaWindow : public juce::DocumentWindow
{
public:
    static constexpr int minimumWidth = 1000;
    static constexpr int minimumHeight = 680;
    static constexpr int maximumWidth = 4000;
    static constexpr int maximumHeight = 3000;
    static constexpr int initialWidth = 1240;
    static constexpr int initialHeight = 820;

    /** Where the content goes first: 1240 x 820 centred in the display's user area, or as much
        of that as fits there with the frame (a laptop's screen at 150 %), never under the
        window's minimum, and with the title bar on the display. */
    static juce::Rectangle<int> initialContentBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame);

    /** Owns content (the program's main view) without sizing itself to it; quit ends the
        program (the application's quit request unless a test gives another). */
    DorvaWindow (dorva::Dorva& model, std::unique_ptr<juce::Component> content, dorva::QuitRequest quit = dorva::requestApplicationQuit);
    ~DorvaWindow() override;

    void visibilityChanged() override;
    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;

private:
    dorva::Dorva& model;
    dorva::QuitRequest quit;
    RepaintFallback repaintFallback { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvaWindow)
};

/** Makes the window visible, restores it when minimised, brings it to the front with the
    keyboard focus and gives it the dark title bar; nothing without a window. Every way of
    opening the window goes through this. */
void showWindow (DorvaWindow* window);
