#pragma once

#include "kit/DorvaButton.h"
#include "kit/FocusCue.h"
#include "model/Dorva.h"
#include "ui/CardActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace dorva::ui
{
/** One product of the library grid: its artwork, names, badges and state line, and the one or
    two buttons its actions give. A click on the card itself opens the product, and so do Return
    and Space while the card has the focus (it is a Tab stop before its buttons). Screen readers
    hear the card and its buttons with the product's name and state line. */
class ProductCard : public juce::Component,
                    public juce::ChangeListener
{
public:
    ProductCard (Dorva& model, std::function<void (const juce::String&)> open);
    ~ProductCard() override;

    /** Shows the product (a copy), with the actions the model gives it now. */
    void setProduct (const Product& product);
    const Product& getProduct() const noexcept { return product; }

    orlvane::ui::DorvaButton& getPrimaryButton() noexcept { return primary; }
    orlvane::ui::DorvaButton& getSecondaryButton() noexcept { return secondary; }
    bool isHovered() const noexcept { return hovered; }

    /** The badges the card draws, in the user's language: "Staff only" over the artwork, then
        the row under the names ("Coming soon", "Update"). */
    juce::StringArray getBadges() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    /** Whether the card draws its focus ring now. */
    bool showsFocus() const { return focusCue.isShown (*this); }
    /** The state line under the names, as the card shows it now. */
    juce::String statusLine() const;

    /** The picture cache fetched a picture. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Follows the pointer over the card and its buttons alike, so the card stays lit while
        the pointer is on one of its buttons. */
    struct Hover : public juce::MouseListener
    {
        explicit Hover (ProductCard& c)
            : card (c)
        {
        }
        void mouseEnter (const juce::MouseEvent& e) override { card.hoverAt (e); }
        void mouseExit (const juce::MouseEvent& e) override { card.hoverAt (e); }
        ProductCard& card;
    };

    enum class Badge
    {
        staffOnly,
        comingSoon,
        update
    };
    std::vector<Badge> badges() const;
    static juce::String textOf (Badge badge);

    void hoverAt (const juce::MouseEvent& event);
    /** Everything the card draws besides its buttons. */
    struct Look
    {
        juce::String language, name, kind, categoryName, type, status, image;
        juce::uint32 accent = 0;
        juce::String statusLine;
        bool failed = false, update = false;

        bool operator== (const Look& other) const;
        bool operator!= (const Look& other) const { return ! (*this == other); }
    };
    Look drawnLook (const juce::String& statusLine, bool failed, const Task* task) const;
    static void run (const std::function<void()>& action);

    Dorva& model;
    std::function<void (const juce::String&)> open;
    Product product;
    CardActions actions;
    orlvane::ui::DorvaButton primary { {}, orlvane::ui::DorvaButton::Kind::secondary, orlvane::ui::Icon::none };
    orlvane::ui::DorvaButton secondary { {}, orlvane::ui::DorvaButton::Kind::secondary, orlvane::ui::Icon::none };
    bool hovered = false;
    orlvane::ui::FocusCue focusCue;
    Look lastLook;
    juce::String lastLayout;
    Hover hover { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductCard)
};
} // namespace dorva::ui
