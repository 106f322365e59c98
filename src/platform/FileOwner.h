#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace dorva::platform
{
/** The owner of a file or folder, read from its security descriptor, as the text form of its
    security identifier (e.g. "S-1-5-32-544"); nothing when the owner cannot be read. The native
    build has no owners and never gives one. */
std::optional<juce::String> fileOwnerSid (const juce::String& path);

/** The security identifier of the account this process runs as (on the native build its user
    number); empty when it cannot be read. */
juce::String currentUserSid();

/** The profile folder of the account with this security identifier, as the machine's list of
    profiles gives it; nothing when the account has no profile here (always on the native
    build). */
std::optional<juce::String> profileFolderOf (const juce::String& sid);
} // namespace dorva::platform
