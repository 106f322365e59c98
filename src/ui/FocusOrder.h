#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace dorva::ui
{
/** The Tab order of a window's content, given as a list of stops that its owner computes anew
    at each step (so that a panel or a dialog in front can keep the focus to itself). Tab and
    Shift+Tab go round the list; a row of items that is one stop (RovingItem) counts as its
    selected item. A click on something that wants no focus leaves the focus where it is rather
    than moving it to the first field. */
class FocusOrder : public juce::ComponentTraverser
{
public:
    using Stops = std::function<std::vector<juce::Component*>()>;

    explicit FocusOrder (Stops stops);

    /** The focusable controls under a component in reading order, each row of items once. */
    static std::vector<juce::Component*> controlsOf (juce::Component& parent);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    juce::Component* step (juce::Component* current, int delta);

    Stops stops;
};
} // namespace dorva::ui
