#pragma once

// One real window on the test display (Wine's virtual one) for the tests that need what only a
// window has: keyboard focus, key presses through its peer, accessibility handlers.

#include "kit/LookAndFeel.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS

namespace orlvane::ui::test
{
/** The process's one window, made on first use and removed after the last test: under Wine a
    second window made and destroyed in one process crashed in JUCE's display-refresh tracking,
    which fails to reach DXGI on a virtual display. It has the kit's look-and-feel. */
class KitWindow
{
public:
    static KitWindow& get()
    {
        if (instance == nullptr)
            instance.reset (new KitWindow());

        return *instance;
    }

    static void close() { instance.reset(); }

    ~KitWindow()
    {
        host.deleteAllChildren();
        host.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::Component host;

    juce::ComponentPeer& peer()
    {
        auto* p = host.getPeer();
        jassert (p != nullptr);
        return *p;
    }

private:
    KitWindow()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // takes the focus itself between tests
        host.setWantsKeyboardFocus (true);
        host.setSize (800, 500);
        host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        host.toFront (true);
        dispatchPendingMessages();
    }

    LookAndFeel lookAndFeel;
    static inline std::unique_ptr<KitWindow> instance;
};

/** Removes the window while JUCE still runs, after the last test. */
class KitWindowCloser : public ::testing::Environment
{
public:
    void TearDown() override { KitWindow::close(); }
};

inline ::testing::Environment* const kitWindowCloser = ::testing::AddGlobalTestEnvironment (new KitWindowCloser());

/** A test on the window: the controls it adds belong to the window until the test ends, and
    keys go through the window's peer as the system's would. */
class OnKitWindow : public ::testing::Test
{
protected:
    OnKitWindow()
        : window (KitWindow::get().host)
    {
    }

    ~OnKitWindow() override
    {
        window.grabKeyboardFocus();
        window.deleteAllChildren();
        dispatchPendingMessages();
    }

    template <typename T>
    T& add (T* c, juce::Rectangle<int> bounds)
    {
        window.addAndMakeVisible (c);
        c->setBounds (bounds);
        return *c;
    }

    /** Gives the component the focus, then reports whether it really has it. */
    static bool focus (juce::Component& c)
    {
        c.grabKeyboardFocus();
        return c.hasKeyboardFocus (false);
    }

    /** A key pressed and let go, as the system delivers it to the focused component. */
    static void press (const juce::KeyPress& key)
    {
        auto& peer = KitWindow::get().peer();
        peer.handleKeyUpOrDown (true);
        peer.handleKeyPress (key);
        peer.handleKeyUpOrDown (false);
        dispatchPendingMessages();
    }

    /** A left click at the middle of the component, through the peer as the system's would be:
        JUCE finds the component under it and, for one that wants it, gives it the focus. */
    void click (juce::Component& target)
    {
        const auto position = window.getLocalPoint (&target, target.getLocalBounds().toFloat().getCentre());

        for (auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            time += 300; // apart enough that two clicks are not a double click
            KitWindow::get().peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                                      position,
                                                      juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                                                      juce::MouseInputSource::defaultPressure,
                                                      juce::MouseInputSource::defaultOrientation,
                                                      time);
        }

        dispatchPendingMessages();
    }

    static int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace orlvane::ui::test

#endif
