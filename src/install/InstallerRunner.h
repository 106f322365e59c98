#pragma once

#include "base/InstalledProduct.h"

#include <juce_core/juce_core.h>

#include <optional>

// The elevated runner: the program started a second time with administrator rights to carry out
// one job. It trusts nothing the unelevated program wrote: every item is validated again,
// uninstallers come from the machine receipts alone, and installers run only as copies in a
// folder that only administrators can write, hashed and signature-checked once more.
namespace dorva
{
/** Carries out one install job; the result is the process exit code: 0 when the items were
    handled (whatever their results, which go to status.json and job.log), 2 when the job was
    refused before any item (not elevated, a bad job file, work-folder name, id or item list, a
    work folder that exists already or cannot be created, or no system environment for the
    installers). Installers and uninstallers run with the system's environment, their TEMP and
    TMP in the work folder's administrators-only "temp" folder and the system's search path. */
int runInstallers (const juce::String& jobPath, const juce::String& workFolderName);

/** Copies an installer for running: refused when the expected size is not positive, the source
    is not an existing file that is reached without any link, junction or short name, the
    signed-in user (readerSid, the job file's owner) may not read it, or its size differs; the
    destination must not exist. A failed copy leaves no destination. Every refusal is the same
    false, so a job tells its user nothing about a file that user could not read. */
bool copyInstaller (const juce::String& source, juce::int64 expectedSize, const juce::String& destination, const juce::String& readerSid);

/** Whether the path is the one the system itself gives for the file or folder, letter case
    aside: a path through a link, a junction or a short 8.3 name is not. */
bool isCanonicalPath (const juce::String& path);

/** The comparison behind isCanonicalPath: the final path without its "\\?\" prefix equals the
    path, ignoring the case of ASCII letters. */
bool matchesFinalPath (const juce::String& path, const juce::String& finalPath);

/** The product's machine receipt (HKLM, which only administrators can write), when it is valid
    and about that product; uninstaller and application paths outside the vendor's program
    folders are left out of it. */
std::optional<InstalledProduct> machineReceiptOf (const juce::String& productCode);

/** The uninstaller that the product's machine receipt names, when the receipt is valid, is
    about that product and its uninstaller lies in one of the vendor's program folders; else
    empty. */
juce::String machineReceiptUninstaller (const juce::String& productCode);

/** The version that the product's valid machine receipt gives; empty without one. A product
    install older than it is refused: what a user receipt or a manifest says does not count,
    since the user can write those. */
juce::String machineReceiptVersion (const juce::String& productCode);
} // namespace dorva
