#pragma once

#include <juce_core/juce_core.h>

namespace dorva::platform
{
enum class KnownFolder
{
    roamingAppData,
    localAppData,
    programData,
    programFiles,
    programFilesX86,
    system,
    windows,
    /** The folder of all users' profiles (C:\Users). */
    userProfiles,
    /** The profile shared by all users (C:\Users\Public). */
    publicProfile
};

/** The full path of one of the shell's known folders, without a trailing separator;
    empty when the system cannot tell (the native build has no Windows folders). */
juce::String knownFolderPath (KnownFolder folder);
} // namespace dorva::platform
