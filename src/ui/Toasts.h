#pragma once

#include "model/Dorva.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace dorva::ui
{
/** The model's notices as a stack of cards in the lower right corner, newest lowest. A click on a
    card dismisses that notice; everywhere else clicks pass to the components below. */
class Toasts : public juce::Component
{
public:
    explicit Toasts (Dorva& model);

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The cards as the last paint placed them, newest first. */
    struct Hit
    {
        int noticeId;
        juce::Rectangle<float> bounds;
    };
    const std::vector<Hit>& getHitList() const { return hits; }

    /** A notice's text as a card lays it out: wrapped to textWidth, long words broken inside. */
    static juce::TextLayout layoutText (const juce::String& noticeText);

    static constexpr float cardWidth = 390.0f;
    static constexpr float textWidth = 330.0f;
    static constexpr float margin = 24.0f;

private:
    Dorva& model;
    std::vector<Hit> hits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toasts)
};
} // namespace dorva::ui
