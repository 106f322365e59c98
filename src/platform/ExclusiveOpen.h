#pragma once

#include <juce_core/juce_core.h>

namespace dorva::platform
{
enum class ExclusiveOpen
{
    opened, ///< it could be opened with no sharing (and was closed again)
    sharingViolation, ///< another handle to it is open
    failed ///< any other failure
};

/** Tries to open an existing file for reading while allowing no other handle to it. The native
    build cannot tell sharing violations apart and only reports whether the file opens. */
ExclusiveOpen openExclusively (const juce::String& path);
} // namespace dorva::platform
