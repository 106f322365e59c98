#pragma once

// The views' test harness: one real window on the test display (Wine's virtual one) that holds the
// view under test, real mouse and key events delivered through the window's peer as the system's
// would be, and the gallery of rendered states.

#include "ServerTestSupport.h"

#include "kit/LookAndFeel.h"
#include "l10n/Translations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace dorva::ui::test
{
using dorva::test::runUntil;

/** Pumps the message loop until the condition holds or the time is up. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000) { return runUntil (condition, timeoutMs); }

/** Delivers what is already posted (change broadcasts, async calls) and a little more. */
inline void settle (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** The one window of the process (under Wine a second window made and destroyed in one process
    crashed in JUCE's display tracking), with the program's look-and-feel. */
class HarnessWindow
{
public:
    static HarnessWindow& get()
    {
        static HarnessWindow harness;
        return harness;
    }

    /** Puts the view into the window, filling it, at the given size; the window takes focus. */
    void show (juce::Component& view, int width, int height)
    {
        clear();
        host.setSize (width, height);
        host.addAndMakeVisible (view);
        view.setBounds (host.getLocalBounds());
        host.toFront (true);
        settle();
    }

    /** Takes the view out again (before the view is destroyed). */
    void clear()
    {
        host.removeAllChildren();
        settle (5);
    }

    void resize (int width, int height)
    {
        host.setSize (width, height);
        for (auto* child : host.getChildren())
            child->setBounds (host.getLocalBounds());
        settle();
    }

    juce::Component& getHost() { return host; }

    juce::ComponentPeer& peer()
    {
        auto* p = host.getPeer();
        jassert (p != nullptr);
        return *p;
    }

    //==============================================================================
    /** Moves the mouse to a point of the window. */
    void moveTo (juce::Point<float> inWindow)
    {
        send (inWindow, juce::ModifierKeys());
    }

    /** Presses and releases the left button at a point of the window, as a click there would:
        JUCE finds the component under it, as for a click of the system's. */
    void clickAt (juce::Point<float> inWindow)
    {
        moveTo (inWindow);
        send (inWindow, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (inWindow, juce::ModifierKeys());
        settle();
    }

    /** A click at a point of a component inside the window (its centre when not given). */
    void click (juce::Component& target, std::optional<juce::Point<float>> local = {})
    {
        const auto point = local.value_or (target.getLocalBounds().toFloat().getCentre());
        clickAt (host.getLocalPoint (&target, point));
    }

    /** A key as the system would deliver it to the focused component. */
    void press (const juce::KeyPress& key)
    {
        peer().handleKeyPress (key);
        settle();
    }

    /** Types the text one character at a time into the focused component. */
    void type (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress (0, juce::ModifierKeys(), c));
        settle();
    }

    /** Pastes text through the system clipboard, with Ctrl+V. */
    void paste (const juce::String& text)
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        press (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0));
    }

private:
    HarnessWindow()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        host.setWantsKeyboardFocus (false);
        // opaque, as the program's window: the peer then paints only what was made invalid,
        // where a see-through window is painted whole at every repaint
        host.setOpaque (true);
        host.setSize (1100, 720);
        host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        host.toFront (true);
        settle (100);
    }

    ~HarnessWindow()
    {
        host.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void send (juce::Point<float> position, juce::ModifierKeys buttons)
    {
        time += 20;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                 position,
                                 juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 time);
    }

    /** Fills what no view covers. */
    struct Host : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    orlvane::ui::LookAndFeel lookAndFeel;
    Host host;
    juce::int64 time = juce::Time::currentTimeMillis();
};

//==============================================================================
/** Runs the body once in English and once in Polish, the language set for each. */
inline void inEachLanguage (const std::function<void (const juce::String& language)>& body)
{
    for (const auto* language : { "en", "pl" })
    {
        setLanguage (language);
        body (language);
    }

    setLanguage ("en");
}

/** Paints the component once, as the window would (what a paint computes is then up to date). */
inline juce::Image paintNow (juce::Component& component)
{
    settle();
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** The folder the gallery pictures go to (the build's tests/ui/gallery). */
inline juce::File galleryFolder()
{
    return juce::File (ORLVANE_UI_GALLERY_DIR);
}

/** Renders the component as it is now into gallery/<view>-<state>-<language>.png (at a scale
    above 1 into ...@2x.png, as on a high-density screen); true when the file was written. */
inline bool saveToGallery (juce::Component& component, const juce::String& view, const juce::String& state, float scale = 1.0f)
{
    settle();
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto file = galleryFolder().getChildFile (view + "-" + state + "-" + currentLanguage() + (scale > 1.0f ? "@2x" : "") + ".png");

    if (! file.getParentDirectory().createDirectory() || ! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace dorva::ui::test
