#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** "Orlvane Audio" in the user's roaming application data: the vendor's folder, which holds
    locations.json and the program's own data folder. juce::File() when the system has no
    roaming folder. */
juce::File vendorRoamingFolder();

/** "Orlvane Audio\Manager" in the roaming application data: session, library and settings.
    Not created here. */
juce::File dataFolder();

/** "Orlvane Audio\Manager" in the local application data: downloads, updates, jobs, pictures.
    Not created here. */
juce::File localDataFolder();

/** Points vendorRoamingFolder, dataFolder and localDataFolder below root ("Roaming" and "Local"
    children) for the rest of the process; juce::File() points them back at the user's profile.
    For test programs, which give each test a folder of its own, and the desktop program's
    explicit ORLVANE_DATA_ROOT. Call it only while nothing else uses the folders. */
void setDataRoot (const juce::File& root);

/** A file in a folder, or juce::File() when the folder is unknown (so nothing ever lands in a
    drive's root by accident). */
juce::File fileIn (const juce::File& folder, const juce::String& name);
} // namespace dorva
