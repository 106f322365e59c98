#pragma once

#include "platform/Registry.h"

#include <optional>

namespace dorva::test
{
/** Keeps one registry value as it was and puts it back when it goes, also when an assertion has
    ended the test early: the value rewritten, or removed with the key it was alone in. */
class RegistryValueGuard
{
public:
    RegistryValueGuard (platform::RegistryHive h, juce::String keyPath, juce::String valueName)
        : hive (h)
        , key (std::move (keyPath))
        , name (std::move (valueName))
        , keyExisted (platform::registryKeyExists (hive, key))
        , previous (platform::readRegistryString (hive, key, name, 65536))
    {
    }

    ~RegistryValueGuard()
    {
        if (previous.has_value())
            platform::writeRegistryString (hive, key, name, *previous);
        else if (keyExisted)
            platform::deleteRegistryValue (hive, key, name);
        else
            platform::deleteRegistryKey (hive, key);
    }

private:
    const platform::RegistryHive hive;
    const juce::String key, name;
    const bool keyExisted;
    const std::optional<juce::String> previous;

    JUCE_DECLARE_NON_COPYABLE (RegistryValueGuard)
};
} // namespace dorva::test
