#pragma once

#include "kit/RovingItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dorva::ui
{
/** One filter chip of the Library page: its label and count in a pill, accent-outlined while it
    is the filter. The chips are one Tab stop (Left, Right, Home and End move among them); screen
    readers hear the label and how many products it takes. */
class FilterChip : public orlvane::ui::RovingItem
{
public:
    explicit FilterChip (const juce::String& key);

    const juce::String& getKey() const noexcept { return key; }

    /** Shows the label (already translated), the count and whether it is the filter, at a
        rectangle of its parent that need not lie on whole pixels; repaints what changed. */
    void show (const juce::String& label, int count, bool selected, juce::Rectangle<float> area);

    /** The chip's width for its label and count. */
    static float widthFor (const juce::String& label, int count);

    /** The chip's rectangle in its parent's coordinates. */
    juce::Rectangle<float> getArea() const noexcept { return area; }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::String key;
    int count = 0;
    juce::Rectangle<float> area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterChip)
};
} // namespace dorva::ui
