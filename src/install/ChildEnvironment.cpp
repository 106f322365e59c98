#include "install/ChildEnvironment.h"

#include "base/ValidationRules.h"
#include "platform/KnownFolders.h"

namespace dorva
{
juce::String systemSearchPath (const juce::String& windowsFolder, const juce::String& systemFolder)
{
    if (windowsFolder.isEmpty() || systemFolder.isEmpty())
        return {};

    return juce::StringArray { systemFolder, windowsFolder, systemFolder + "\\Wbem", systemFolder + "\\WindowsPowerShell\\v1.0" }
        .joinIntoString (";");
}

platform::Environment childEnvironment (const platform::Environment& system,
                                        const juce::String& tempFolder,
                                        const juce::String& searchPath)
{
    platform::Environment result;

    for (const auto& variable : system)
    {
        const auto replaced = equalsAsciiIgnoreCase (variable.name, "TEMP")
                              || equalsAsciiIgnoreCase (variable.name, "TMP")
                              || equalsAsciiIgnoreCase (variable.name, "PATH");

        if (! replaced)
            result.push_back (variable);
    }

    result.push_back ({ "TEMP", tempFolder });
    result.push_back ({ "TMP", tempFolder });
    result.push_back ({ "PATH", searchPath });
    return result;
}

std::optional<platform::Environment> installerEnvironment (const juce::String& tempFolder)
{
    const auto system = platform::systemEnvironment();
    const auto searchPath = systemSearchPath (platform::knownFolderPath (platform::KnownFolder::windows),
                                              platform::knownFolderPath (platform::KnownFolder::system));

    if (! system.has_value() || searchPath.isEmpty() || tempFolder.isEmpty())
        return std::nullopt;

    return childEnvironment (*system, tempFolder, searchPath);
}
} // namespace dorva
