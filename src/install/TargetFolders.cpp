#include "install/TargetFolders.h"

#include "base/ValidationRules.h"
#include "install/InstalledScan.h"
#include "platform/KnownFolders.h"

namespace dorva
{
namespace
{
    bool isInsideAny (const juce::String& path, const juce::StringArray& folders)
    {
        for (const auto& folder : folders)
            if (folder.isNotEmpty() && isSameOrInside (path, folder))
                return true;

        return false;
    }

    bool isDriveRoot (const juce::String& normalised)
    {
        return normalised.length() <= 3 && normalised.length() >= 2 && normalised[1] == ':';
    }
} // namespace

SystemFolders systemFolders (const juce::String& ownProfile)
{
    using platform::KnownFolder;

    SystemFolders folders;
    folders.windows = platform::knownFolderPath (KnownFolder::windows);
    folders.programRoots.add (platform::knownFolderPath (KnownFolder::programFiles));
    folders.programRoots.add (platform::knownFolderPath (KnownFolder::programFilesX86));
    folders.vendorRoots = allowedProgramRoots();

    if (const auto programFiles = platform::knownFolderPath (KnownFolder::programFiles); programFiles.isNotEmpty())
        folders.standardVst3 = programFiles + "\\Common Files\\VST3";

    folders.profilesRoot = platform::knownFolderPath (KnownFolder::userProfiles);
    folders.closedRoots.add (platform::knownFolderPath (KnownFolder::programData));
    folders.closedRoots.add (platform::knownFolderPath (KnownFolder::publicProfile));

    if (folders.profilesRoot.isNotEmpty())
        folders.closedRoots.add (folders.profilesRoot + "\\Default");

    folders.ownProfile = ownProfile;
    return folders;
}

bool isSameOrInside (const juce::String& path, const juce::String& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;

    return equalsAsciiIgnoreCase (normalisedFilePath (path), normalisedFilePath (folder))
           || liesInsideRoots (path, { folder });
}

bool isPermittedTargetFolder (const juce::String& folder, TargetFolder kind, const SystemFolders& system)
{
    const auto path = normalisedFilePath (folder);

    if (system.windows.isEmpty() || ! isPlainAbsolutePath (path) || isDriveRoot (path))
        return false;

    if (isSameOrInside (path, system.windows) || isInsideAny (path, system.closedRoots))
        return false;

    if (system.profilesRoot.isNotEmpty() && isSameOrInside (path, system.profilesRoot))
    {
        // the own profile, but not its start menu: what lies there runs at the user's next start
        if (system.ownProfile.isEmpty() || ! liesInsideRoots (path, { system.ownProfile })
            || isSameOrInside (path, system.ownProfile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"))
            return false;
    }

    if (! isInsideAny (path, system.programRoots))
        return true;

    if (isInsideAny (path, system.vendorRoots))
        return true;

    return kind == TargetFolder::vst3 && system.standardVst3.isNotEmpty() && isSameOrInside (path, system.standardVst3);
}

bool isInSystemProtectedFolder (const juce::String& folder, const SystemFolders& system)
{
    return isInsideAny (folder, system.vendorRoots) || (system.standardVst3.isNotEmpty() && isSameOrInside (folder, system.standardVst3));
}
} // namespace dorva
