#pragma once

#include "kit/KeyedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace orlvane::ui
{

/** One item of a row or column of choices that is a single Tab stop, as a Windows list or tab
    row is: Tab reaches the selected item, the arrow keys of the group's direction, Home and End
    move the focus among the visible items of the same parent, Return and Space click. Screen
    readers see a list item that is selectable, and selected while it is. Owners draw it. */
class RovingItem : public KeyedButton
{
public:
    enum class Direction
    {
        horizontal, // Left and Right
        vertical // Up and Down
    };

    RovingItem (const juce::String& name, Direction);
    ~RovingItem() override;

    /** The selected item is the one Tab reaches. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** The visible, enabled items under the same parent, in child order. */
    std::vector<RovingItem*> group() const;

    /** The item of the group that Tab reaches: the selected one, else the first (none when no
        item is visible). */
    RovingItem* tabStop() const;

    bool keyPressed (const juce::KeyPress&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    Direction direction;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RovingItem)
};

} // namespace orlvane::ui
