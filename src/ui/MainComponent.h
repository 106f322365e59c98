#pragma once

#include "kit/DorvaButton.h"
#include "model/Dorva.h"
#include "ui/AccountView.h"
#include "ui/Dialog.h"
#include "ui/LibraryView.h"
#include "ui/ProductPanel.h"
#include "ui/SettingsView.h"
#include "ui/SignInView.h"
#include "ui/Toasts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace dorva::ui
{
/** The main window's content: the sign-in screen while no account is signed in, otherwise the
    sidebar (brand, navigation, the program's new version, the account and whether the server is
    reached) beside the page chosen in it. Over the pages lie the product panel, the in-window
    dialog and the toasts. It owns every view and follows the model's broadcasts. */
class MainComponent : public juce::Component,
                      private juce::ChangeListener
{
public:
    explicit MainComponent (Dorva& model);
    ~MainComponent() override;

    enum Page
    {
        libraryPage = 0,
        updatesPage = 1,
        accountPage = 2,
        settingsPage = 3
    };

    int getCurrentPage() const noexcept { return currentPage; }

    /** A navigation item as the last paint of the sidebar placed it. */
    struct NavigationHit
    {
        int page;
        juce::Rectangle<float> bounds;
    };
    const std::vector<NavigationHit>& getNavigationHits() const noexcept { return navigationHits; }
    int getHoveredItem() const noexcept { return hoveredItem; }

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
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Shows what the model's state asks for: the screen, the page, the update button, the
        product a link named. */
    void update();
    void openProduct (const juce::String& code);
    void showPage (int page);
    /** The index of the navigation item under the point, -1 for none. */
    int itemAt (juce::Point<float> position) const;
    void setHoveredItem (int index);

    /** What the sidebar shows, to repaint it only when that changed. */
    struct SidebarLook
    {
        bool signedIn = false;
        int page = -1, updates = 0, hovered = -1;
        juce::String language, newVersion, email, connectionText;
        juce::Colour connectionDot;

        bool operator== (const SidebarLook& other) const;
        bool operator!= (const SidebarLook& other) const { return ! operator== (other); }
    };
    SidebarLook sidebarLook() const;
    /** Repaints the sidebar when what it shows is not what it showed. */
    void repaintSidebarIfChanged();

    void paintSidebar (juce::Graphics& g, juce::Rectangle<float> strip);
    void paintNavigation (juce::Graphics& g, juce::Rectangle<float> strip);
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
    std::vector<NavigationHit> navigationHits;
    int hoveredItem = -1;
    SidebarLook shownLook;
    const juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace dorva::ui
