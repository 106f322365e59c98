#include "kit/ButtonAccessibility.h"

namespace orlvane::ui
{

ButtonAccessibility::ButtonAccessibility (juce::Button& b, juce::AccessibilityRole roleToUse, Label labelToUse, Interfaces interfacesToUse)
    : juce::AccessibilityHandler (b, roleToUse, actionsFor (b), std::move (interfacesToUse))
    , button (b)
    , label (labelToUse)
{
}

juce::AccessibilityActions ButtonAccessibility::actionsFor (juce::Button& b)
{
    // JUCE's own toggle action flips even a disabled button
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&b]
                                                           {
                                                               if (b.isEnabled())
                                                                   b.triggerClick(); });

    // a button that turns toggleable later gets a new handler (juce::Button invalidates it)
    if (b.isToggleable())
        actions.addAction (juce::AccessibilityActionType::toggle, [&b]
                           {
                               if (b.isEnabled())
                                   b.setToggleState (! b.getToggleState(), juce::sendNotification); });

    return actions;
}

juce::String ButtonAccessibility::getTitle() const
{
    if (const auto own = button.getTitle(); own.isNotEmpty())
        return own;

    const auto text = button.getButtonText();

    if (label == Label::text && text.isNotEmpty())
        return text;

    const auto tooltip = button.getTooltip();
    return tooltip.isNotEmpty() ? tooltip : text;
}

juce::String ButtonAccessibility::getHelp() const
{
    const auto tooltip = button.getTooltip();
    return tooltip == getTitle() ? juce::String() : tooltip;
}

juce::AccessibleState ButtonAccessibility::getCurrentState() const
{
    auto state = button.isEnabled() ? juce::AccessibilityHandler::getCurrentState() : juce::AccessibleState();

    if (button.isToggleable())
    {
        state = state.withCheckable();

        if (button.getToggleState())
            state = state.withChecked();
    }

    return state;
}

} // namespace orlvane::ui
