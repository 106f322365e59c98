#include "app/DorvaWindow.h"

#include "app/TitleBar.h"
#include "base/ProgramConstants.h"
#include "kit/Palette.h"
#include "model/Dorva.h"

DorvaWindow::DorvaWindow (dorva::Dorva& m, std::unique_ptr<juce::Component> content, dorva::QuitRequest q)
    : juce::DocumentWindow (dorva::applicationName, orlvane::ui::Palette::window, juce::DocumentWindow::allButtons, true)
    , model (m)
    , quit (std::move (q))
{
    setUsingNativeTitleBar (true);
    setContentOwned (content.release(), false);
    // the window's activation gives the focus to the content (which keeps it until the user
    // moves it), not to the frame, which would leave the content's keys unheard
    setWantsKeyboardFocus (false);
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setBounds (initialContentBounds (display->userArea, getPeer() != nullptr ? getPeer()->getFrameSize() : juce::BorderSize<int>()));
    else
        centreWithSize (initialWidth, initialHeight);
}

juce::Rectangle<int> DorvaWindow::initialContentBounds (juce::Rectangle<int> userArea, juce::BorderSize<int> frame)
{
    // the limits hold for the window with its frame
    const auto room = frame.subtractedFrom (userArea);
    const auto width = juce::jlimit (minimumWidth - frame.getLeftAndRight(), initialWidth, room.getWidth());
    const auto height = juce::jlimit (minimumHeight - frame.getTopAndBottom(), initialHeight, room.getHeight());
    auto content = userArea.withSizeKeepingCentre (width, height);
    return content.withPosition (juce::jmax (content.getX(), room.getX()), juce::jmax (content.getY(), room.getY()));
}

DorvaWindow::~DorvaWindow()
{
    clearContentComponent();
}

void DorvaWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    // JUCE reports minimising as a change of visibility too; a minimised window leaves the
    // model's view of it as it was
    if (! (isVisible() && isMinimised()))
        model.setWindowShown (isShowing());

    if (isShowing())
        dorva::styleTitleBar (*this);
}

void DorvaWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();

    // while a window hides, JUCE can still report it as the active one: only a window on
    // screen counts
    if (isActiveWindow() && isShowing())
        model.setWindowShown (true);
}

void DorvaWindow::closeButtonPressed()
{
    if (! model.getSettings().launchAtLogin)
    {
        if (quit)
            quit();

        return;
    }

    setVisible (false);
    model.setWindowShown (false);

    // written once: later closes leave settings.json alone, and nothing else needs to redraw
    if (! model.getSettings().welcomed)
    {
        model.getSettings().welcomed = true;
        dorva::saveSettings (model.getSettings());
    }
}

void showWindow (DorvaWindow* window)
{
    if (window == nullptr)
        return;

    window->setVisible (true);

    if (window->isMinimised())
        window->setMinimised (false);

    window->toFront (true);
    dorva::styleTitleBar (*window);
}
