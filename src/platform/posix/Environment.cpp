#include "platform/Environment.h"

#include <cstdlib>

namespace dorva::platform
{
std::optional<juce::String> environmentVariable (const juce::String& name)
{
    if (const auto* value = std::getenv (name.toRawUTF8()))
        return juce::String::fromUTF8 (value);

    return std::nullopt;
}

// The native build runs no installers and has no system environment of that kind.
std::optional<Environment> systemEnvironment()
{
    return std::nullopt;
}
} // namespace dorva::platform
