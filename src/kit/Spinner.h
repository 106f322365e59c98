#pragma once

#include "kit/ShowingTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orlvane::ui
{

/** A turning accent arc. It repaints 60 times a second while it is on the screen (a hidden
    spinner, or one in a hidden window, costs nothing); clicks pass through to what lies below. */
class Spinner : public juce::Component
{
public:
    Spinner();
    ~Spinner() override;

    void paint (juce::Graphics&) override;

    /** Whether it repaints itself now (only while it is on the screen). */
    bool isTurning() const noexcept { return turn.isTicking(); }

private:
    ShowingTimer turn { *this, [this]
                        { repaint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};

} // namespace orlvane::ui
