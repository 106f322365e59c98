#pragma once

#include "install/TargetFolders.h"

#include <juce_core/juce_core.h>

#include <memory>

// Elevated installers write into the folders a job names, and elevated uninstallers delete
// there, so no part of such a folder may be the user's to redirect. The runner makes the missing
// part of a folder itself, owned by Administrators with users read-only, and records it; an
// existing folder must lie in one the runner made or the system protects, or else be the
// signed-in user's own folder that the job names, which the runner then takes over (the same
// owner and descriptor, for everything below it too) and records. Every part from the
// drive root down is opened without links and held, with no delete sharing, for the whole run of
// the installer or uninstaller, so nothing on the way can be renamed, removed or replaced by a
// link meanwhile; and nothing below the folder may be a link.
namespace dorva
{
/** The descriptor of the folders the runner makes for installers: Administrators own them, and
    users may only read them. */
inline constexpr const char* targetFolderSddl = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

/** Records that the runner made the folder with that identity at that path (in the machine's
    registry, which only administrators can write). */
bool recordSecuredFolder (const juce::String& path, const juce::String& identity);

/** Whether the runner recorded the folder with that identity at that path. */
bool isRecordedSecuredFolder (const juce::String& path, const juce::String& identity);

/** The folders the runner handed to a product's installers (vendor and VST3), in the machine's
    registry, for the checks before its uninstall. */
void recordProductFolder (const juce::String& product, const juce::String& folder, TargetFolder kind);

struct ProductFolder
{
    juce::String path;
    TargetFolder kind = TargetFolder::vendor;
};

std::vector<ProductFolder> productFoldersOf (const juce::String& product);

/** The checks and holds for one installer or uninstaller run; what it holds is let go when it
    is destroyed. */
class FolderGuard
{
public:
    /** The runner makes missing parts and takes over the named folder only when it may create;
        it takes over only a folder that the account with that security identifier owns. */
    FolderGuard (const SystemFolders& system, bool createMissing, juce::String userSid);
    ~FolderGuard();

    /** Whether the folder may be handed to the run: the spelling rule, every existing part
        reached without a link or short name and held, the missing part made by the runner
        (when it may create), the folder in one the runner made or the system protects (or the
        user's own existing folder itself, taken over when it may create), and no link anywhere
        below it. */
    bool secure (const juce::String& folder, TargetFolder kind);

private:
    struct Holds;
    const SystemFolders& system;
    bool create;
    juce::String user;
    std::unique_ptr<Holds> holds;
};
} // namespace dorva
