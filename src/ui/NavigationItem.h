#pragma once

#include "kit/Icons.h"
#include "kit/RovingItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dorva::ui
{
/** One of the sidebar's navigation items: its icon and label, lit under the pointer, marked with
    the accent bar while its page is shown, the Updates item with its count. The items of the
    sidebar are one Tab stop (Up, Down, Home and End move among them); screen readers hear the
    label, with the count when there is one. */
class NavigationItem : public orlvane::ui::RovingItem
{
public:
    NavigationItem (int page, orlvane::ui::Icon icon);

    /** Shows the label (already translated), the count (none below 1) and whether the item's
        page is the current one; repaints only what changed. */
    void show (const juce::String& label, int count, bool selected);

    int getPage() const noexcept { return page; }
    int getCount() const noexcept { return count; }

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const int page;
    const orlvane::ui::Icon icon;
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationItem)
};
} // namespace dorva::ui
