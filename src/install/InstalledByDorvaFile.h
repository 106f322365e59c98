#pragma once

#include "base/InstalledProduct.h"

#include <juce_core/juce_core.h>

// "installed-by-dorva.json": the SHA-256 of the installer this program last installed
// successfully, by product code, which tells a new build of an installed version apart.
namespace dorva
{
/** installed-by-dorva.json in the program's data folder; juce::File() when there is none. */
juce::File installedByDorvaFile();

/** Adds every member of a JSON object text to the map (member name to its value as text);
    any other text leaves the map as it was. */
void readInstalledByDorva (InstalledHashes& hashes, const juce::String& text);

/** The same from the file. */
void loadInstalledByDorva (InstalledHashes& hashes);

/** The file's text: one JSON object, members in code order, CR LF line ends. */
juce::String installedByDorvaJson (const InstalledHashes& hashes);

/** Replaces the file as a whole, creating its folder first; false when it could not be written
    (the previous file is then kept). */
bool saveInstalledByDorva (const InstalledHashes& hashes);
} // namespace dorva
