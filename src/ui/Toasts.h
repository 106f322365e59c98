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

    /** Repaints the cards, where they were and where they go, when the notices are not the
        ones last shown; nothing otherwise. */
    void noticesChanged();

    void paint (juce::Graphics& g) override;
    void resized() override;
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
    struct Card
    {
        int noticeId;
        bool isError;
        juce::Rectangle<float> bounds;
        juce::TextLayout text;
    };
    /** The model's notices laid out as cards, newest first (lowest). */
    std::vector<Card> layoutCards() const;
    std::vector<juce::Rectangle<float>> cardBounds() const;
    /** Where cards and their shadows are drawn. */
    static juce::Rectangle<int> areaOf (const std::vector<juce::Rectangle<float>>& cards);

    /** What a notice card shows, to tell whether the notices changed. */
    struct Shown
    {
        int noticeId;
        juce::String text;
        bool isError;

        bool operator== (const Shown& other) const { return noticeId == other.noticeId && text == other.text && isError == other.isError; }
    };

    Dorva& model;
    std::vector<Hit> hits;
    std::vector<Shown> shown;
    juce::Rectangle<int> shownArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toasts)
};
} // namespace dorva::ui
