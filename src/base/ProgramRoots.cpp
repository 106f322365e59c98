#include "base/ValidationRules.h"

#include "platform/KnownFolders.h"

namespace dorva
{
juce::StringArray allowedProgramRoots()
{
    juce::StringArray roots;

    for (auto folder : { platform::KnownFolder::programFiles, platform::KnownFolder::programFilesX86 })
    {
        const auto base = platform::knownFolderPath (folder);
        roots.add (base.isEmpty() ? juce::String() : base + "\\Orlvane Audio");
    }

    return roots;
}
} // namespace dorva
