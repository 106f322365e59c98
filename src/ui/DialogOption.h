#pragma once

#include "kit/DorvaButton.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace dorva::ui
{
/** One button of an in-window question: its label (already in the shown language), its
    DorvaButton kind and what choosing it does. */
struct DialogOption
{
    juce::String label;
    orlvane::ui::DorvaButton::Kind kind = orlvane::ui::DorvaButton::Kind::primary;
    std::function<void()> action;
};
} // namespace dorva::ui
