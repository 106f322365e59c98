#include "platform/KnownFolders.h"

namespace dorva::platform
{
// Stand-ins for the native build: the per-user folders map to JUCE's, the Windows-only ones
// do not exist.
juce::String knownFolderPath (KnownFolder folder)
{
    switch (folder)
    {
        case KnownFolder::roamingAppData:
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
        case KnownFolder::localAppData:
            return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("local").getFullPathName();
        case KnownFolder::programData:
        case KnownFolder::programFiles:
        case KnownFolder::programFilesX86:
        case KnownFolder::system:
        case KnownFolder::windows:
        case KnownFolder::userProfiles:
        case KnownFolder::publicProfile:
            break;
    }

    return {};
}
} // namespace dorva::platform
