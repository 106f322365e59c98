#pragma once

// The window and the tray icon as the application makes them, over a real model: one set per
// process (under Wine a second JUCE window made and destroyed in one process crashed in JUCE's
// display tracking, and hiding a window takes two seconds there), made by the first test that
// needs it and removed after the last one.

#include "NativeWindow.h"
#include "ServerTestSupport.h"

#include "CachedLibrary.h"

#include "app/DorvaTray.h"
#include "app/DorvaWindow.h"
#include "base/Settings.h"
#include "kit/LookAndFeel.h"
#include "l10n/Translations.h"
#include "model/Dorva.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

#include <memory>

namespace dorva::test
{
/** Stands in for the application object, which the program's quit requests reach: it counts
    them instead of ending the message loop. */
class ApplicationStandIn : public juce::JUCEApplicationBase
{
public:
    int quitRequests = 0;

    static ApplicationStandIn* make()
    {
        // JUCE expects an application object only in a program that is one
        createInstance = []() -> juce::JUCEApplicationBase*
        { return nullptr; };
        auto* application = new ApplicationStandIn();
        createInstance = nullptr;
        return application;
    }

    const juce::String getApplicationName() override { return "Orlvane Audio Manager"; }
    const juce::String getApplicationVersion() override { return "test"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override {}
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { ++quitRequests; }
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

private:
    ApplicationStandIn() = default;
};

/** Counts the model's change broadcasts. */
class BroadcastCounter : private juce::ChangeListener
{
public:
    explicit BroadcastCounter (juce::ChangeBroadcaster& b)
        : broadcaster (b)
    {
        broadcaster.addChangeListener (this);
    }

    ~BroadcastCounter() override { broadcaster.removeChangeListener (this); }

    int count = 0;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
};

class AppHarness
{
public:
    static AppHarness& get()
    {
        if (instance == nullptr)
            instance.reset (new AppHarness());

        return *instance;
    }

    static void close() { instance.reset(); }

    ~AppHarness()
    {
        // in the application's order: tray, window, model
        tray.reset();
        window.reset();
        model.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** A cached library two products long, as a signed-in user's earlier run left it. */
    static juce::var catalogue()
    {
        return catalogueOf ({ productJson ("aurora-synth", "Aurora Synth", "plugin"), productJson ("tape-echo", "Tape Echo", "plugin") });
    }

    /** Pumps the message loop for a while. */
    static void settle (int ms = 50) { pump (ms); }

    /** Waits until no refresh is in flight any more. */
    bool refreshesDone()
    {
        const auto done = runUntil ([this]
                                    { return model->getBusy() == 0; },
                                    10000);
        settle(); // and the change broadcast that ends each
        return done;
    }

    /** Whether the model counts the window as on screen: a timer tick then refreshes the stale
        library, which it does only while the window is shown. */
    bool modelTakesWindowAsShown()
    {
        EXPECT_TRUE (refreshesDone());
        model->tick();
        const auto refreshed = model->getBusy() > 0;
        EXPECT_TRUE (refreshesDone());
        return refreshed;
    }

    /** Hides the window as the program itself never does (only closing hides it): for tests
        that begin with a hidden window. */
    void hide()
    {
        if (window->isVisible())
            window->setVisible (false);

        EXPECT_TRUE (refreshesDone());
    }

    /** Brings the window up through the program's own showWindow and waits for it to be active. */
    void show()
    {
        showWindow (window.get());
        EXPECT_TRUE (runUntil ([this]
                               { return window->isActiveWindow(); },
                               5000));
        EXPECT_TRUE (refreshesDone());
    }

    ui::MainComponent& mainComponent() { return *dynamic_cast<ui::MainComponent*> (window->getContentComponent()); }

    /** A left click at a point of the window's content, through the window's peer as the
        system's click would arrive. */
    void clickInContent (juce::Point<float> inContent)
    {
        auto& peer = *window->getPeer();
        const auto position = window->getLocalPoint (window->getContentComponent(), inContent);

        for (auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            time += 300;
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                   position,
                                   juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation,
                                   time);
        }

        settle();
    }

    /** Chooses a page through a click on its sidebar item. */
    void choosePage (int page)
    {
        // the sidebar places its items when it paints
        window->getContentComponent()->createComponentSnapshot (window->getContentComponent()->getLocalBounds());

        for (const auto& hit : mainComponent().getNavigationHits())
            if (hit.page == page)
                clickInContent (hit.bounds.getCentre());
    }

    orlvane::ui::LookAndFeel lookAndFeel;
    std::unique_ptr<ApplicationStandIn> application { ApplicationStandIn::make() };
    native::NotificationAreaSpy notificationArea;

    /** The model's clock (Unix seconds): the cached library is old enough for every refresh
        that age allows. */
    juce::int64 now = juce::Time::currentTimeMillis() / 1000 + 1000;

    std::unique_ptr<Dorva> model;
    std::unique_ptr<DorvaWindow> window;
    std::unique_ptr<DorvaTray> tray;

    /** The window as it was right after it was made. */
    bool visibleAtCreation = true, systemShowedItAtCreation = true, onDesktopAtCreation = false;
    juce::Rectangle<int> contentAtCreation;

private:
    AppHarness()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        setLanguage ("en");

        EXPECT_TRUE (storeCachedLibrary (catalogue()));
        auto options = unreachableServer();
        options.clock = [this]
        { return now; };
        model = std::make_unique<Dorva> (options);

        // as the application makes them
        window = std::make_unique<DorvaWindow> (*model, std::make_unique<ui::MainComponent> (*model));
        visibleAtCreation = window->isVisible();
        onDesktopAtCreation = window->isOnDesktop();
        systemShowedItAtCreation = native::isWindowVisible (*window);
        contentAtCreation = native::clientArea (*window);

        tray = std::make_unique<DorvaTray> (*model);
        tray->onOpen = [this]
        { showWindow (window.get()); };

        // the start's refresh, which finds no server
        EXPECT_TRUE (refreshesDone());
        EXPECT_EQ (model->getState(), SignInState::signedIn);
    }

    juce::int64 time = juce::Time::currentTimeMillis();

    static inline std::unique_ptr<AppHarness> instance;
};

/** Removes the window and the tray icon while JUCE still runs, after the last test. */
class AppHarnessCloser : public ::testing::Environment
{
public:
    void TearDown() override { AppHarness::close(); }
};

inline ::testing::Environment* const appHarnessCloser = ::testing::AddGlobalTestEnvironment (new AppHarnessCloser());

/** A test on the app harness: it begins with the settings of a first start (start with the system on,
    not yet welcomed), as the test's fresh data folder would give, English, and no quit asked. */
class OnAppHarness : public ::testing::Test
{
protected:
    OnAppHarness()
        : harness (AppHarness::get())
        , model (*harness.model)
        , window (*harness.window)
        , tray (*harness.tray)
    {
        model.getSettings() = Settings {};
        setLanguage ("en");
        harness.application->quitRequests = 0;
    }

    ~OnAppHarness() override { setLanguage ("en"); }

    AppHarness& harness;
    Dorva& model;
    DorvaWindow& window;
    DorvaTray& tray;
};
} // namespace dorva::test
