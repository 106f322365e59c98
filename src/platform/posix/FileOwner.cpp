#include "platform/FileOwner.h"

#include <unistd.h>

namespace dorva::platform
{
// The native build has no Windows owners: nothing it reads is trusted for its owner.
std::optional<juce::String> fileOwnerSid (const juce::String&)
{
    return std::nullopt;
}

juce::String currentUserSid()
{
    return juce::String ((juce::int64) getuid());
}

std::optional<juce::String> profileFolderOf (const juce::String&)
{
    return std::nullopt;
}
} // namespace dorva::platform
