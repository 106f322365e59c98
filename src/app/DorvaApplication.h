#pragma once

#include "app/DorvaTray.h"
#include "app/DorvaWindow.h"
#include "kit/LookAndFeel.h"
#include "model/Dorva.h"
#include "platform/SingleInstance.h"
#include "ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The program: hands the process to the elevated runner or refuses it, or builds the desktop
    program (log, housekeeping, model, window, tray) and keeps it to one per user logon. */
class DorvaApplication : public juce::JUCEApplication
{
public:
    DorvaApplication();
    ~DorvaApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLineText) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLineText) override;

    /** Brings the window up; every way of opening it (start, later start, link, tray) uses it. */
    void showWindow();

private:
    /** True when this process goes on as the desktop program; false when it handed its command
        line to the program already running (the one of the same data folders) and is to end. */
    bool becomeSingleInstance (const juce::File& dataRoot);
    /** Tells a measuring run (ORLVANE_PAINT_REPORT) when the library is first painted. */
    void watchFirstPaint (dorva::ui::MainComponent& content);

    orlvane::ui::LookAndFeel lookAndFeel;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<dorva::Dorva> model;
    std::unique_ptr<DorvaWindow> window;
    std::unique_ptr<DorvaTray> tray;
    std::unique_ptr<dorva::platform::SingleInstance> singleInstance;

    JUCE_DECLARE_NON_COPYABLE (DorvaApplication)
};
