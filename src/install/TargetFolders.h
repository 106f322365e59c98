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
    /** Folders shared by all users or read by the system at their start (program data with the
        all-users start menu, the public and the default profiles): nothing below them. */
    juce::StringArray closedRoots;
    /** The folder of all users' profiles: only the signed-in user's own profile below it. */
    juce::String profilesRoot;
    /** The signed-in user's profile (of the job file's owner); empty when unknown, and then no
        folder below the profiles root passes. Its start menu does not. */
    juce::String ownProfile;
};

/** This computer's folders, from the shell's known folders, with the profile of the account
    that owns the job file. */
SystemFolders systemFolders (const juce::String& ownProfile);

/** Whether a path is the folder itself or lies below it, comparing normalised path components
    without ASCII case. */
bool isSameOrInside (const juce::String& path, const juce::String& folder);

/** The rule on the spelling of a target folder: not a drive root, not the Windows folder or
    anything below it, nothing in or below a closed root, another user's profile or the user's
    own start menu, and nothing in or below a program root unless it is in or below one of the
    vendor's folders (for the VST3 folder: or the standard VST3 folder). The Windows folder
    must be known, else every folder is refused. */
bool isPermittedTargetFolder (const juce::String& folder, TargetFolder kind, const SystemFolders& system);

/** Whether the folder lies where the system itself keeps users out: in or below one of the
    vendor's program folders or the standard VST3 folder. */
bool isInSystemProtectedFolder (const juce::String& folder, const SystemFolders& system);
} // namespace dorva
