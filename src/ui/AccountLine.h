#pragma once

#include "kit/KeyedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dorva::ui
{
/** The sidebar's account line: the avatar, the e-mail address and whether the server is reached
    (a coloured dot and its word). It is a button to the account page; screen readers hear the
    address and the state of the connection. */
class AccountLine : public orlvane::ui::KeyedButton
{
public:
    /** What the line shows. */
    struct Look
    {
        juce::String email;
        juce::Colour dot;
        juce::String state;

        bool operator== (const Look& other) const { return email == other.email && dot == other.dot && state == other.state; }
    };

    /** Reads what to show, at each paint (a refresh that starts tells nobody, yet its
        "Syncing..." is drawn at the next paint). */
    explicit AccountLine (std::function<Look()> read);

    /** Repaints when what the line shows changed since its last paint. */
    void refresh();

    Look look() const { return read(); }

    /** Where the line's drawing starts inside the sidebar strip, from its left and bottom. */
    static constexpr int left = 16, fromBottom = 80, height = 64;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<Look()> read;
    Look painted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountLine)
};
} // namespace dorva::ui
