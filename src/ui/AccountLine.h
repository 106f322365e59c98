#pragma once

#include "kit/KeyedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dorva::ui
{
/** The sidebar's account line: the avatar, the e-mail address and whether the server is reached
    (a coloured dot and its word). It is a button to the account page; screen readers hear the
    address and the state of the connection. */
class AccountLine : public orlvane::ui::KeyedButton
{
public:
    AccountLine();

    /** Shows the address and the connection's dot and word; repaints only what changed. */
    void show (const juce::String& email, juce::Colour dot, const juce::String& state);

    const juce::String& getEmail() const noexcept { return email; }
    const juce::String& getState() const noexcept { return state; }

    /** Where the line's drawing starts inside the sidebar strip, from its left and bottom. */
    static constexpr int left = 16, fromBottom = 80, height = 64;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String email, state;
    juce::Colour dot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountLine)
};
} // namespace dorva::ui
