#pragma once

#include <juce_core/juce_core.h>

// The folders that a job hands to the vendor's installers (the vendor's data folder and the
// VST3 folder). They come from a file the user can rewrite while the consent prompt shows, and
// elevated installers create folders there that elevated uninstallers later delete: the runner
// lets them lie only where an administrator's installer may write on the user's behalf.
namespace dorva
{
/** Which folder of a job item. */
enum class TargetFolder
{
    vendor,
    vst3
};

/** The system's folders that target folders are judged against; empty entries are skipped. */
struct SystemFolders
{
    /** The Windows folder: nothing below it is the user's to choose. */
    juce::String windows;
    /** Program Files and Program Files (x86): only the vendor's own folders below them. */
    juce::StringArray programRoots;
    /** The vendor's folders below the program roots (allowedProgramRoots). */
    juce::StringArray vendorRoots;
    /** Program Files\Common Files\VST3, where plug-ins go anyway: allowed for the VST3 folder. */
    juce::String standardVst3;
};

/** This computer's folders, from the shell's known folders. */
SystemFolders systemFolders();

/** Whether a path is the folder itself or lies below it, comparing normalised path components
    without ASCII case. */
bool isSameOrInside (const juce::String& path, const juce::String& folder);

/** The rule on the spelling of a target folder: not a drive root, not the Windows folder or
    anything below it, and nothing in or below a program root unless it is in or below one of
    the vendor's folders (for the VST3 folder: or the standard VST3 folder). The Windows folder
    must be known, else every folder is refused. */
bool isPermittedTargetFolder (const juce::String& folder, TargetFolder kind, const SystemFolders& system);

/** The longest part of a normalised absolute path that exists (the path itself when it does),
    by its spelling in the path; empty when not even its drive exists. */
juce::String longestExistingPart (const juce::String& path);

/** The runner's whole test of a target folder: the spelling rule with this computer's folders,
    and the existing part of it reached without any link, junction or short name (its final
    path is itself), so that a folder that looks permitted is not another one. */
bool isAcceptableTargetFolder (const juce::String& folder, TargetFolder kind);
} // namespace dorva
