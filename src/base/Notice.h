#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** One transient message of the model, shown as a toast. */
struct Notice
{
    int id = 0;
    juce::String text;
    bool isError = false;
    double time = 0; ///< juce::Time::getMillisecondCounterHiRes() when it was posted
};
} // namespace dorva
