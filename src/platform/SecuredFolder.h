#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace dorva::platform
{
/** Creates one folder (never its parents) with the security descriptor that an SDDL text
    describes; false when anything exists at the path, the text is not a valid descriptor or the
    folder cannot be created. */
bool createSecuredFolder (const juce::String& path, const juce::String& sddl);

/** Gives an existing file the owner and protected access list that an SDDL text describes
    (nothing inherited from its folder); false when the text is not a valid descriptor or the
    file's descriptor cannot be set. The native build keeps the file for its owner alone. */
bool applySecurityDescriptor (const juce::String& path, const juce::String& sddl);

/** Takes over an existing folder: gives it the owner and protected access list that an SDDL
    text describes, and everything below it the same owner with only what it inherits (explicit
    entries dropped); false when any of it cannot be set. The native build keeps the folder for
    its owner and group alone. */
bool takeOverFolder (const juce::String& path, const juce::String& sddl);

/** The owner and access list of a file or folder as SDDL text, as the system reports them;
    nothing when they cannot be read (always on the native build, which has no descriptors). */
std::optional<juce::String> securityDescriptorText (const juce::String& path);
} // namespace dorva::platform
