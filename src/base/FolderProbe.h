#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** Makes the folder and writes a small file into it, which is removed again: whether
    installers handed this folder could fill it. */
bool canWriteTo (const juce::File& folder);
} // namespace dorva
