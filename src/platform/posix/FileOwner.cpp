#include "platform/FileOwner.h"

namespace dorva::platform
{
// The native build has no Windows owners: nothing it reads is trusted for its owner.
std::optional<juce::String> fileOwnerSid (const juce::String&)
{
    return std::nullopt;
}

std::optional<juce::String> profileFolderOf (const juce::String&)
{
    return std::nullopt;
}
} // namespace dorva::platform
