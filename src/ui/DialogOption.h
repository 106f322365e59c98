#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace dorva::ui
{
/** One button of an in-window question: its label (already in the shown language), its
    DorvaButton kind and what choosing it does. */
struct DialogOption
{
    juce::String label;
    int kind = 0;
    std::function<void()> action;
};
} // namespace dorva::ui
