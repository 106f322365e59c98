#pragma once

#include "kit/Icons.h"
#include "kit/KeyedButton.h"
#include "kit/ShowingTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** The program's pill button in five kinds, with an optional icon, a busy arc in its place and a
    progress fill behind the text. Clicks arrive through onClick; Return and Space click it from
    the keyboard. Screen readers see a button (a link for the link kind) named by its text, with
    the progress as its value while the fill is shown. */
class DorvaButton : public KeyedButton
{
public:
    enum class Kind
    {
        primary = 0,
        secondary = 1,
        quiet = 2,
        destructive = 3,
        link = 4
    };

    DorvaButton (const juce::String& buttonText, Kind kind, Icon icon);
    ~DorvaButton() override;

    void setKind (Kind newKind);
    Kind getKind() const noexcept { return kind; }

    void setIcon (Icon newIcon);
    Icon getIcon() const noexcept { return icon; }

    /** Swaps the icon for a turning arc, repainting 60 times a second while busy and on the
        screen. */
    void setBusy (bool shouldBeBusy);
    bool isBusy() const noexcept { return busy; }
    /** Whether the arc repaints itself now. */
    bool isTurning() const noexcept { return turn.isTicking(); }

    /** A fraction from 0 to 1 fills the pill from the left; a negative value hides the fill.
        Changes of 0.001 or less are ignored, so a stream of download updates costs no repaints. */
    void setProgress (double newProgress);
    double getProgress() const noexcept { return progress; }

    /** The width to give the button for its text, icon and kind. */
    int getIdealWidth() const;

    /** Smaller text and icon; set by the owner before layout. */
    bool compact = false;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::Font textFont() const;
    void paintBody (juce::Graphics&, juce::Rectangle<float> inner, bool hover, bool pressed, juce::Colour& textColour);

    Kind kind = Kind::primary;
    Icon icon = Icon::none;
    double progress = -1.0;
    bool busy = false;
    ShowingTimer turn { *this, [this]
                        { repaint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvaButton)
};

} // namespace orlvane::ui
