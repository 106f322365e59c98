// The yardstick of the program's start-up, memory and idle benchmarks: the least a JUCE program
// can be that shows the same window. One DocumentWindow with the system's title bar and content
// of 1240 x 820, centred, filled with one colour. Started with "--tray", closing it hides it as
// the program hides to its tray; otherwise closing it ends it. Built from the same JUCE library
// and started the same way under Wine as the program.
// With ORLVANE_PAINT_REPORT set it appends "window AGE-MS UNIX-MS" at its first paint, as the
// program does at the first paint of its library.
#include "app/PaintReport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class Content : public juce::Component
{
public:
    Content()
    {
        setOpaque (true);
        setSize (1240, 820);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff07090c));

        if (! painted)
        {
            painted = true;
            dorva::reportPaint (dorva::paintReportFile(), "window");
        }
    }

private:
    bool painted = false;
};

class Window : public juce::DocumentWindow
{
public:
    explicit Window (bool hideOnClose)
        : juce::DocumentWindow ("Bare JUCE window", juce::Colour (0xff07090c), juce::DocumentWindow::allButtons, true)
        , hides (hideOnClose)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new Content(), true);
        setResizable (true, true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        if (hides)
            setVisible (false);
        else
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

private:
    const bool hides;
};

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare JUCE window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override
    {
        // the same steps as the program reports, where there are the same
        const auto report = dorva::paintReportFile();
        dorva::reportPaint (report, "step-initialise");
        window = std::make_unique<Window> (getCommandLineParameterArray().contains ("--tray"));
        dorva::reportPaint (report, "step-shown");
    }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<Window> window;
};
} // namespace

START_JUCE_APPLICATION (BareWindowApplication)
