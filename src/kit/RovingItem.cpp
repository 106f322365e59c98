#include "kit/RovingItem.h"

#include "kit/ButtonAccessibility.h"

#include <algorithm>

namespace orlvane::ui
{

namespace
{
    class ItemAccessibility : public ButtonAccessibility
    {
    public:
        explicit ItemAccessibility (RovingItem& i)
            : ButtonAccessibility (i, juce::AccessibilityRole::listItem, Label::text)
            , item (i)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = ButtonAccessibility::getCurrentState().withSelectable();
            return item.isSelected() ? state.withSelected() : state;
        }

    private:
        RovingItem& item;
    };
} // namespace

RovingItem::RovingItem (const juce::String& name, Direction directionToUse)
    : KeyedButton (name)
    , direction (directionToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

RovingItem::~RovingItem() = default;

void RovingItem::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected != selected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

std::vector<RovingItem*> RovingItem::group() const
{
    std::vector<RovingItem*> items;

    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* item = dynamic_cast<RovingItem*> (child); item != nullptr && item->isVisible() && item->isEnabled())
                items.push_back (item);

    return items;
}

RovingItem* RovingItem::tabStop() const
{
    const auto items = group();
    const auto found = std::find_if (items.begin(), items.end(), [] (const RovingItem* i)
                                     { return i->isSelected(); });
    return found != items.end() ? *found : (items.empty() ? nullptr : items.front());
}

bool RovingItem::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto back = direction == Direction::horizontal ? juce::KeyPress::leftKey : juce::KeyPress::upKey;
    const auto forth = direction == Direction::horizontal ? juce::KeyPress::rightKey : juce::KeyPress::downKey;

    if (mods.isAnyModifierKeyDown() || (code != back && code != forth && code != juce::KeyPress::homeKey && code != juce::KeyPress::endKey))
        return KeyedButton::keyPressed (key);

    const auto items = group();
    const auto here = std::find (items.begin(), items.end(), this);

    if (here == items.end())
        return true;

    auto index = (int) std::distance (items.begin(), here);

    if (code == juce::KeyPress::homeKey)
        index = 0;
    else if (code == juce::KeyPress::endKey)
        index = (int) items.size() - 1;
    else
        index = juce::jlimit (0, (int) items.size() - 1, index + (code == forth ? 1 : -1));

    if (items[(size_t) index] != this)
        FocusCue::ByKey::give (*items[(size_t) index]);
    else
        keys.keyUsed();

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> RovingItem::createAccessibilityHandler()
{
    return std::make_unique<ItemAccessibility> (*this);
}

} // namespace orlvane::ui
