#include "ui/FocusOrder.h"

#include "kit/RovingItem.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace dorva::ui
{
namespace
{
    /** The stop a component stands for: a row's item stands for the row's stop. */
    juce::Component* stopOf (juce::Component* c)
    {
        if (auto* item = dynamic_cast<orlvane::ui::RovingItem*> (c))
            return item->tabStop();

        return c;
    }
} // namespace

FocusOrder::FocusOrder (Stops s)
    : stops (std::move (s))
{
}

namespace
{
    /** The controls under a parent in reading order: siblings by the middle of their height,
        then from left to right, so that a row's buttons of different heights (Account page and
        Sign out) are read left to right; a focus container (the dialog) is one control. */
    void collect (juce::Component& parent, std::vector<juce::Component*>& controls)
    {
        std::vector<juce::Component*> children;

        for (auto* c : parent.getChildren())
            if (c->isVisible() && c->isEnabled())
                children.push_back (c);

        std::stable_sort (children.begin(), children.end(), [] (const juce::Component* a, const juce::Component* b)
                          {
                              const auto order = [] (const juce::Component* c)
                              {
                                  const auto explicitOrder = c->getExplicitFocusOrder();
                                  return std::make_tuple (explicitOrder > 0 ? explicitOrder : std::numeric_limits<int>::max(), c->getBounds().getCentreY(), c->getX());
                              };
                              return order (a) < order (b); });

        for (auto* c : children)
        {
            if (c->getWantsKeyboardFocus())
                controls.push_back (c);

            if (! c->isKeyboardFocusContainer())
                collect (*c, controls);
        }
    }
} // namespace

std::vector<juce::Component*> FocusOrder::controlsOf (juce::Component& parent)
{
    std::vector<juce::Component*> all, controls;
    collect (parent, all);

    for (auto* c : all)
        if (auto* stop = stopOf (c); stop == c && c->isShowing())
            controls.push_back (c);

    return controls;
}

juce::Component* FocusOrder::getDefaultComponent (juce::Component*)
{
    return nullptr;
}

std::vector<juce::Component*> FocusOrder::getAllComponents (juce::Component*)
{
    return stops();
}

juce::Component* FocusOrder::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* FocusOrder::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}

juce::Component* FocusOrder::step (juce::Component* current, int delta)
{
    const auto all = stops();

    if (all.empty())
        return nullptr;

    // from outside the list (nothing of it focused, or something behind a dialog) to its ends
    auto at = std::find (all.begin(), all.end(), stopOf (current));

    if (at == all.end())
    {
        const auto inside = std::find_if (all.begin(), all.end(), [current] (juce::Component* stop)
                                          { return stop->isParentOf (current); });

        if (inside == all.end())
            return delta > 0 ? all.front() : all.back();

        at = inside;
    }

    const auto size = (int) all.size();
    const auto index = ((int) std::distance (all.begin(), at) + delta + size) % size;
    return all[(size_t) index];
}
} // namespace dorva::ui
