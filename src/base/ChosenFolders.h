#pragma once

#include "base/Settings.h"

#include <juce_core/juce_core.h>

namespace dorva
{
/** A Windows absolute path: it starts with a backslash or has a colon as its second character. */
bool isAbsoluteWindowsPath (const juce::String& path);

/** The SystemDrive ("C:" when unset) followed by "\Orlvane Audio". */
juce::File defaultOrlvaneFolder();

/** Program Files\Common Files\VST3. */
juce::File defaultVst3Folder();

/** The vendor folder setting when it is an absolute path, else the default. */
juce::File effectiveOrlvaneFolder (const Settings& settings);

/** The VST3 folder setting when it is an absolute path, else the default. */
juce::File effectiveVst3Folder (const Settings& settings);

/** Whether the effective VST3 folder is the default one, compared without case. */
bool isStandardVst3 (const Settings& settings);

/** Where a folder chooser for the folder starts: the folder when it exists, else its parent. */
juce::File chooserStartFolder (const juce::File& folder);

/** locations.json in the vendor's roaming folder. */
juce::File locationsFile();

/** The locations.json text for two folders. */
juce::String locationsJson (const juce::File& orlvaneFolder, const juce::File& vst3Folder);

/** Records the folders in locations.json for the vendor's installers, creating the vendor's
    roaming folder; an unchanged file is not rewritten. Best effort: failures leave the previous
    file and are not reported. */
void writeLocations (const juce::File& orlvaneFolder, const juce::File& vst3Folder);
} // namespace dorva
