#include "install/TargetFolders.h"

#include "base/ValidationRules.h"
#include "install/InstalledProducts.h"
#include "install/InstallerRunner.h"
#include "platform/FileIdentity.h"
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

    /** "C:\a\b" gives "C:\a", "C:\a" the root "C:\", and the root nothing. */
    juce::String parentOf (const juce::String& normalised)
    {
        const auto separator = normalised.lastIndexOfChar ('\\');

        if (isDriveRoot (normalised) || separator < 0)
            return {};

        return normalised.substring (0, separator == 2 ? 3 : separator);
    }
} // namespace

SystemFolders systemFolders()
{
    using platform::KnownFolder;

    SystemFolders folders;
    folders.windows = platform::knownFolderPath (KnownFolder::windows);
    folders.programRoots.add (platform::knownFolderPath (KnownFolder::programFiles));
    folders.programRoots.add (platform::knownFolderPath (KnownFolder::programFilesX86));
    folders.vendorRoots = allowedProgramRoots();

    if (const auto programFiles = platform::knownFolderPath (KnownFolder::programFiles); programFiles.isNotEmpty())
        folders.standardVst3 = programFiles + "\\Common Files\\VST3";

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

    if (isSameOrInside (path, system.windows))
        return false;

    if (! isInsideAny (path, system.programRoots))
        return true;

    if (isInsideAny (path, system.vendorRoots))
        return true;

    return kind == TargetFolder::vst3 && system.standardVst3.isNotEmpty() && isSameOrInside (path, system.standardVst3);
}

juce::String longestExistingPart (const juce::String& path)
{
    // by the path's own text, not juce::File's reading of it: the system's reading is the one
    // the installer will get
    for (auto part = normalisedFilePath (path); part.isNotEmpty(); part = parentOf (part))
        if (platform::fileAttributes (part).has_value())
            return part;

    return {};
}

bool isAcceptableTargetFolder (const juce::String& folder, TargetFolder kind)
{
    if (! isPermittedTargetFolder (folder, kind, systemFolders()))
        return false;

    const auto existing = longestExistingPart (folder);
    const auto attributes = platform::fileAttributes (existing);

    return existing.isNotEmpty() && attributes.has_value() && attributes->directory && isCanonicalPath (existing);
}
} // namespace dorva
