#pragma once

#include <BuildConfig.h>

namespace dorva
{
/** The JUCE application name, window title, tray tooltip and log banner. */
inline constexpr const char* applicationName = "Orlvane Audio Manager";

/** The running program's version; also what a self-update must be newer than. */
inline constexpr const char* programVersion = buildconfig::programVersion;

/** Arguments beginning with this (ignoring case) are links to handle. */
inline constexpr const char* linkSchemePrefix = "orlvane://";

/** The runner's work-folder name is this followed by 32 lower-case hex digits. */
inline constexpr const char* workFolderPrefix = "OrlvaneAudioManager-";
} // namespace dorva
