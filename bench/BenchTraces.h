#pragma once

#include <juce_core/juce_core.h>

// The installed-products traces of the scan benchmarks, as the vendor's installers write them.
namespace dorva::bench
{
/** A receipt with an uninstaller and two components. */
inline juce::String receiptFor (const juce::String& code, const juce::String& name)
{
    const auto folder = "C:\\Program Files\\Orlvane Audio\\" + name;
    auto* receipt = new juce::DynamicObject();
    auto* components = new juce::DynamicObject();
    components->setProperty ("vst3", "C:\\Program Files\\Common Files\\VST3\\" + name + ".vst3");
    components->setProperty ("app", folder + "\\" + name + ".exe");
    receipt->setProperty ("product", code);
    receipt->setProperty ("name", name);
    receipt->setProperty ("version", "2.4.1");
    receipt->setProperty ("installed_at", "2024-05-01T10:00:00Z");
    receipt->setProperty ("uninstall", folder + "\\unins000.exe");
    receipt->setProperty ("components", juce::var (components));
    return juce::JSON::toString (juce::var (receipt), true);
}

inline juce::String manifestFor (const juce::String& code)
{
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("product", code);
    manifest->setProperty ("name", "Bench " + code);
    manifest->setProperty ("version", "1.0.3");
    manifest->setProperty ("installed_at", "2024-05-01T10:00:00Z");
    return juce::JSON::toString (juce::var (manifest), true);
}
} // namespace dorva::bench
