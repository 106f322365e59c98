// The main window with the program's main view over a real model (a cached library of cards, no
// server to reach), put on the test display and closed to the tray as the program is: while it is
// hidden, nothing of the program may wake the message thread on a timer of its own. A JUCE window
// holding one text field, hidden the same way, gives the floor: JUCE's own focus check every 1.7 s,
// and about ten wake-ups a second that JUCE 7.0.5 has under Wine for as long as any text field
// exists (the program has several). The program's 60 Hz repaint fallback, its spinners or busy
// buttons, or carets blinking behind a hidden window would wake it hundreds of times more.

#include "CachedLibrary.h"

#include "app/DorvaWindow.h"
#include "kit/DorvaButton.h"
#include "kit/LookAndFeel.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace juce
{
// JUCE's own message loop step (juce_events): waits for the next message of the system's queue and
// dispatches it; each return is one wake-up of the message thread
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace dorva;

constexpr int listenMs = 10000;
/** What may come on top of the floor in listenMs: less than one wake-up a second (the model's
    30 s clock, JUCE's 2 s image cache clock, a stray message of the system). One 60 Hz timer
    adds 600, one blinking caret 26. */
constexpr int allowance = 10;

/** How often the message thread wakes up in ms: every return from the message wait counts. */
int wakeUpsOver (int ms)
{
    std::atomic<bool> over { false };
    std::thread alarm ([&over, ms]
                       {
                           std::this_thread::sleep_for (std::chrono::milliseconds (ms));
                           over = true;
                           juce::MessageManager::callAsync ([] {}); });
    int count = 0;

    while (! over)
    {
        juce::dispatchNextMessageOnSystemQueue (false);
        ++count;
    }

    alarm.join();
    return count;
}

class PlainWindow : public juce::DocumentWindow
{
public:
    PlainWindow()
        : juce::DocumentWindow ("plain", juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
        setUsingNativeTitleBar (true);
        // JUCE's caret would blink on: the program's must not
        field.setCaretVisible (false);
        field.setBounds (20, 20, 300, 30);
        content.addAndMakeVisible (field);
        setContentNonOwned (&content, false);
        centreWithSize (DorvaWindow::initialWidth, DorvaWindow::initialHeight);
    }

    ~PlainWindow() override { clearContentComponent(); }

private:
    juce::Component content;
    juce::TextEditor field;
};

/** The JUCE floor: a plain window with a text field shown, painted, hidden. */
int plainWindowWakeUps()
{
    PlainWindow window;
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    window.setVisible (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    return wakeUpsOver (listenMs);
}

TEST (HiddenWindow, NothingOfTheProgramWakesTheMessageThreadWhileTheWindowIsInTheTray)
{
    ASSERT_TRUE (test::storeCachedLibrary (test::syntheticCatalogue (12)));
    const auto floor = plainWindowWakeUps();

    // as the program installs it
    orlvane::ui::LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    const juce::ScopeGuard resetLookAndFeel { []
                                              { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } };

    Dorva model (test::unreachableServer());
    auto content = std::make_unique<ui::MainComponent> (model);
    auto& main = *content;
    DorvaWindow window (model, std::move (content), [] {});
    ASSERT_TRUE (model.getSettings().launchAtLogin);

    showWindow (&window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
    ASSERT_FALSE (main.getLibraryPage().getCards().empty()) << "the cached library shows no cards";

    // a busy button of a card, as during a download that goes on in the tray
    auto* busy = &main.getLibraryPage().getCards().front()->getPrimaryButton();
    busy->setBusy (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (busy->isTurning()) << "a busy button on the screen turns";

    window.closeButtonPressed();
    ASSERT_FALSE (window.isShowing());
    // past the 5 s after which JUCE's image cache lets go of pictures no one paints any more
    // (its 2 s clock ends with them)
    juce::MessageManager::getInstance()->runDispatchLoopUntil (8000);

    const auto hidden = wakeUpsOver (listenMs);
    std::cout << "in " << listenMs << " ms hidden: " << hidden << " wake-ups; the plain window " << floor << std::endl;
    EXPECT_LE (hidden, floor + allowance) << "in " << listenMs << " ms hidden the program's window woke the message thread "
                                          << hidden << " times, a plain JUCE window with a text field " << floor << " times";
    EXPECT_FALSE (busy->isTurning());
    EXPECT_TRUE (busy->isBusy()) << "hiding the window is no end of the work";

    // shown again, what is busy turns again
    showWindow (&window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_TRUE (busy->isTurning());
    busy->setBusy (false);
}
} // namespace
