#include "ui/FocusReturn.h"

#include "kit/FocusCue.h"

namespace dorva::ui
{
FocusReturn::FocusReturn (juce::Component& o)
    : overlay (o)
{
}

void FocusReturn::remember()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    opener = focused != nullptr && focused != &overlay && ! overlay.isParentOf (focused) ? focused : nullptr;
}

void FocusReturn::giveBack (bool byKey)
{
    auto* target = opener.getComponent();
    opener = nullptr;

    // the focus went elsewhere meanwhile (a click on the sidebar): it stays there
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused != nullptr && focused != &overlay && ! overlay.isParentOf (focused) && focused != overlay.getParentComponent())
        return;

    if (auto* first = before != nullptr ? before() : nullptr)
        target = first;
    else if (target == nullptr || ! target->isShowing() || ! target->getWantsKeyboardFocus() || ! target->isEnabled())
        target = fallback != nullptr ? fallback() : nullptr;

    if (target == nullptr)
        return;

    if (byKey)
        orlvane::ui::FocusCue::ByKey::give (*target);
    else
        target->grabKeyboardFocus();
}
} // namespace dorva::ui
