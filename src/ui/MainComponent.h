#pragma once

#include "kit/DorvaButton.h"
#include "model/Dorva.h"
#include "ui/AccountLine.h"
#include "ui/AccountView.h"
#include "ui/Dialog.h"
#include "ui/LibraryView.h"
#include "ui/NavigationItem.h"
#include "ui/NoticeAnnouncer.h"
#include "ui/ProductPanel.h"
#include "ui/SettingsView.h"
#include "ui/SignInView.h"
#include "ui/Toasts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace dorva::ui
{
/** The main window's content: the sign-in screen while no account is signed in, otherwise the
    sidebar (brand, navigation, the program's new version, the account and whether the server is
    reached) beside the page chosen in it. Over the pages lie the product panel, the in-window
    dialog and the toasts. It owns every view and follows the model's broadcasts.

    The keyboard: Tab goes from the navigation (one stop; Up, Down, Home and End move in it) to
    the new version's button, the account line and the page's controls; Ctrl+Tab and
    Ctrl+Shift+Tab show the next and the previous page, Ctrl+1 to Ctrl+4 a page by its number.
    While the product panel or a dialog is open, Tab stays inside it and Escape closes it; the
    focus then goes back to where it was. The component holds the focus itself when no control
    has it (the window's activation puts it here, not into a field). */
class MainComponent : public juce::Component,
                      private juce::ChangeListener,
                      private juce::FocusChangeListener
{
public:
    /** Announcements go through the given function (the screen reader's by default). */
    explicit MainComponent (Dorva& model, NoticeAnnouncer::Announce announce = {});
    ~MainComponent() override;

    enum Page
    {
        libraryPage = 0,
        updatesPage = 1,
        accountPage = 2,
        settingsPage = 3
    };

    int getCurrentPage() const noexcept { return currentPage; }

    /** A navigation item as the last layout placed it. */
    struct NavigationHit
    {
        int page;
        juce::Rectangle<float> bounds;
    };
    const std::vector<NavigationHit>& getNavigationHits() const noexcept { return navigationHits; }
    /** The index of the navigation item under the pointer, -1 for none. */
    int getHoveredItem() const;

    NavigationItem& getNavigationItem (int page) { return *navigationItems[(size_t) page]; }
    AccountLine& getAccountLine() noexcept { return accountLine; }

    /** The Tab stops in their order as they are now: those of the panel or the dialog while one
        is open, else the sidebar's and the current page's. */
    std::vector<juce::Component*> focusStops();
    /** The first Tab stop of the current page (the navigation's when the page has none). */
    juce::Component* firstControlOfPage();

    /** How many products have an update: the number on the Updates item. */
    int updateCount() const;

    /** What the sidebar says about the server: syncing, online or offline. */
    struct Connection
    {
        juce::Colour dot;
        juce::String text;
    };
    Connection connection() const;

    static constexpr int sidebarWidth = 248;
    static int sidebarWidthFor (int width) { return juce::jmin (width, sidebarWidth); }

    SignInView& getSignInView() noexcept { return signIn; }
    LibraryView& getLibraryPage() noexcept { return library; }
    LibraryView& getUpdatesPage() noexcept { return updates; }
    AccountView& getAccountPage() noexcept { return account; }
    SettingsView& getSettingsPage() noexcept { return settings; }
    orlvane::ui::DorvaButton& getUpdateButton() noexcept { return updateButton; }
    ProductPanel& getProductPanel() noexcept { return panel; }
    Dialog& getDialog() noexcept { return dialog; }
    Toasts& getToasts() noexcept { return toasts; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void globalFocusChanged (juce::Component* focused) override;

    /** Shows what the model's state asks for: the screen, the page, the update button, the
        product a link named. */
    void update();
    void openProduct (const juce::String& code);
    void showPage (int page);
    /** A page shown from the keyboard: the focus goes to its navigation item, with the ring. */
    void showPageByKey (int page);
    /** The sidebar's controls follow the model: labels, the count, the account, the connection. */
    void updateSidebar();
    juce::Component* pageComponent (int page);

    /** What the main component itself draws of the sidebar (its controls repaint themselves),
        to repaint it only when that changed. */
    struct SidebarLook
    {
        bool signedIn = false;
        juce::String language, newVersion;

        bool operator== (const SidebarLook& other) const;
        bool operator!= (const SidebarLook& other) const { return ! operator== (other); }
    };
    SidebarLook sidebarLook() const;
    /** Repaints the sidebar when what it shows is not what it showed. */
    void repaintSidebarIfChanged();

    void paintSidebar (juce::Graphics& g, juce::Rectangle<float> strip);
    void paintNewVersionCard (juce::Graphics& g, juce::Rectangle<float> strip);
    void paintAccountStrip (juce::Graphics& g, juce::Rectangle<float> strip);

    Dorva& model;
    int currentPage = libraryPage;
    SignInView signIn;
    LibraryView library;
    LibraryView updates;
    AccountView account;
    SettingsView settings;
    ProductPanel panel;
    Dialog dialog;
    Toasts toasts;
    orlvane::ui::DorvaButton updateButton;
    std::array<std::unique_ptr<NavigationItem>, 4> navigationItems;
    AccountLine accountLine;
    std::vector<NavigationHit> navigationHits;
    NoticeAnnouncer announcer;
    SidebarLook shownLook;
    const juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace dorva::ui
