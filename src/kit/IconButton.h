#pragma once

#include "kit/KeyedButton.h"
#include "kit/ShowingTimer.h"

#include "kit/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** A round icon-only button; its tooltip is also its name, for screen readers too. While
    spinning, the icon turns in the accent colour. Return and Space click it from the keyboard. */
class IconButton : public KeyedButton
{
public:
    IconButton (Icon icon, const juce::String& tooltip);
    ~IconButton() override;

    void setIcon (Icon newIcon);
    Icon getIcon() const noexcept { return icon; }

    void setSpinning (bool shouldSpin);
    bool isSpinning() const noexcept { return spinning; }
    /** Whether the icon repaints itself now: 60 times a second while spinning and on the screen. */
    bool isTurning() const noexcept { return spin.isTicking(); }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    Icon icon = Icon::none;
    bool spinning = false;
    ShowingTimer spin { *this, [this]
                        { repaint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace orlvane::ui
