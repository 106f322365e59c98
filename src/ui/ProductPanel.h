#pragma once

#include "kit/DorvaButton.h"
#include "kit/IconButton.h"
#include "model/Dorva.h"
#include "ui/FocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dorva::ui
{
/** The detail view of one product: it slides in from the right edge over a darkening scrim,
    follows the model while it is open (actions, progress, versions) and slides out again on
    Escape, its close button, a click on the scrim, or when the product leaves the catalogue. */
class ProductPanel : public juce::Component,
                     public juce::ChangeListener,
                     private juce::Timer
{
public:
    /** A millisecond clock; the high-resolution millisecond counter when not given. */
    using Clock = std::function<double()>;

    ProductPanel (Dorva& model, std::function<void()> closed, Clock clock = {});
    ~ProductPanel() override;

    /** Shows the product with this code; an unknown code changes nothing. From closed (or
        while closing) it slides in; while open it only swaps the product. */
    void show (const juce::String& code);
    /** Slides out, when a product is shown and the panel is not already closing; the keyboard
        focus goes back to where it was before the panel opened (with its ring when the panel
        was closed from the keyboard). */
    void close (bool byKey = false);
    /** Closed at once, without a slide and without the closed callback (the account was
        signed out). */
    void hideNow();

    const juce::String& getProductCode() const noexcept { return productCode; }
    bool isClosing() const noexcept { return closing; }
    bool isSliding() const { return isTimerRunning(); }
    /** The shown fraction of the panel: 0 closed, 1 open. */
    float shownFraction() const;
    /** The panel's rectangle (left of it is the scrim) at the current fraction. */
    juce::Rectangle<int> panelBounds() const;
    static int panelWidthFor (int pageWidth);

    /** One tick of the slide, as the 60 Hz timer runs it. */
    void tick() { timerCallback(); }

    /** The scrolling body: artwork, names, actions, the installation card, the description and
        the release notes. */
    class Content : public juce::Component,
                    public juce::ChangeListener
    {
    public:
        explicit Content (Dorva& model);
        ~Content() override;

        /** Shows the product (a copy) with the actions the model gives it now. */
        void setProduct (const Product& product);
        const Product& getProduct() const noexcept { return product; }

        /** Lays the content out for a width and takes the height it needs. */
        void setWidth (int width);

        orlvane::ui::DorvaButton& getPrimaryButton() noexcept { return primary; }
        orlvane::ui::DorvaButton& getSecondaryButton() noexcept { return secondary; }
        orlvane::ui::DorvaButton& getUninstallButton() noexcept { return uninstallButton; }
        orlvane::ui::DorvaButton& getProductPageButton() noexcept { return productPageButton; }
        /** The top of the state row, -1 when the action buttons are shown instead. */
        float getStateRowY() const noexcept { return stateRowY; }
        /** The installation rows as text, one line each ("label  value"). */
        const juce::String& getRowsText() const noexcept { return rowsText; }
        juce::Rectangle<float> getCardBounds() const noexcept { return card; }
        /** What the panel says of the product's state in one line: the running task's status,
            else the state row, else the product's status line. */
        juce::String getStateLine() const;

        void paint (juce::Graphics& g) override;
        /** The picture cache fetched a picture. */
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        struct Block
        {
            juce::TextLayout layout;
            juce::Rectangle<float> bounds;
        };

        int layOut (int width);
        void buildRows (float wrapWidth);
        void paintStateRow (juce::Graphics& g, float width);
        void paintCard (juce::Graphics& g);
        static void run (const std::function<void()>& action);

        Dorva& model;
        Product product;
        std::function<void()> primaryAction, secondaryAction;
        orlvane::ui::DorvaButton primary { {}, orlvane::ui::DorvaButton::Kind::secondary, orlvane::ui::Icon::none };
        orlvane::ui::DorvaButton secondary { {}, orlvane::ui::DorvaButton::Kind::secondary, orlvane::ui::Icon::none };
        orlvane::ui::DorvaButton uninstallButton { {}, orlvane::ui::DorvaButton::Kind::quiet, orlvane::ui::Icon::trash };
        orlvane::ui::DorvaButton productPageButton { {}, orlvane::ui::DorvaButton::Kind::link, orlvane::ui::Icon::openInBrowser };
        float stateRowY = -1.0f;
        juce::Rectangle<float> card;
        juce::String rowsText;
        Block rows, description, notes;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    Content& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    orlvane::ui::IconButton& getCloseButton() noexcept { return closeButton; }
    /** Where the focus goes when the panel closes and its opener is gone. */
    FocusReturn& getFocusReturn() noexcept { return focusReturn; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr double slideMs = 220.0;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override;
    double now() const;
    void startSlide();

    Dorva& model;
    std::function<void()> closed;
    Clock clock;
    juce::String productCode;
    orlvane::ui::IconButton closeButton { orlvane::ui::Icon::close, {} };
    juce::Viewport viewport;
    Content content { model };
    FocusReturn focusReturn { *this };
    double slideStart = 0.0;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductPanel)
};
} // namespace dorva::ui
