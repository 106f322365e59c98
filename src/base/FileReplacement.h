#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** Replaces a file as a whole: the bytes go to a temporary file next to it, which is then moved
    over the target, so a reader never sees half a file. Any failure (including a short write)
    leaves the previous file untouched and no temporary file behind. The parent folder must
    exist. */
bool replaceFileContent (const juce::File& target, const void* data, size_t size);

/** The same with the UTF-8 bytes of a text, without byte-order mark. */
bool replaceFileContent (const juce::File& target, const juce::String& text);
} // namespace dorva
