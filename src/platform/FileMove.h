#pragma once

#include <juce_core/juce_core.h>

namespace dorva::platform
{
/** Moves a file over another on the same volume in one step: the target, when there is one, is
    replaced whole, or left exactly as it was when it cannot be (for instance while another
    program holds it open without sharing its deletion); the moved file then stays where it was.
    Nothing else is made beside either of them. */
bool moveFileOver (const juce::String& source, const juce::String& target);
} // namespace dorva::platform
