#include "ui/FocusOrder.h"

#include "kit/RovingItem.h"

#include <algorithm>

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

std::vector<juce::Component*> FocusOrder::controlsOf (juce::Component& parent)
{
    std::vector<juce::Component*> controls;

    for (auto* c : juce::KeyboardFocusTraverser().getAllComponents (&parent))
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
