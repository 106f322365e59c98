#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** Writes or deletes the current user's Run entry that starts the running executable hidden
    ("--background") at logon; moving the program and starting it again repairs the entry.
    Failures are ignored. */
void setLaunchAtLogin (bool enabled);

/** Registers the "orlvane" link scheme for the current user, pointing to the running executable,
    unless an existing registration names an existing file (whichever program that is).
    Failures are ignored. */
void registerLinkScheme();

/** Moves the data folder of older versions ("Dorva") to its present name when only the old one
    exists, and deletes the old Run entry. Failures are ignored. */
void migrateLegacyState();

/** The folder move of migrateLegacyState within a given vendor folder: "Dorva" becomes
    "Manager" when that does not exist, or when it holds nothing but the log of a start that
    came before the move (then that log's lines are appended to the moved one). True when
    something was moved. */
bool migrateLegacyFolder (const juce::File& vendorFolder);

/** The program the link scheme's open command starts: the text between the command's first two
    double quotes, or empty. */
juce::String linkSchemeProgram();
} // namespace dorva
