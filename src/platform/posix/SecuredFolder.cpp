#include "platform/SecuredFolder.h"

#include <sys/stat.h>

namespace dorva::platform
{
// The native build has no security descriptors: the folder is made for its owner and group
// alone, which is as close as modes come.
bool createSecuredFolder (const juce::String& path, const juce::String& sddl)
{
    struct stat existing;

    if (path.isEmpty() || sddl.isEmpty() || lstat (path.toRawUTF8(), &existing) == 0)
        return false;

    return mkdir (path.toRawUTF8(), 0750) == 0;
}

bool applySecurityDescriptor (const juce::String& path, const juce::String& sddl)
{
    return path.isNotEmpty() && sddl.isNotEmpty() && chmod (path.toRawUTF8(), 0600) == 0;
}

bool takeOverFolder (const juce::String& path, const juce::String& sddl)
{
    struct stat existing;

    if (path.isEmpty() || sddl.isEmpty() || lstat (path.toRawUTF8(), &existing) != 0 || ! S_ISDIR (existing.st_mode))
        return false;

    return chmod (path.toRawUTF8(), 0750) == 0;
}

std::optional<juce::String> securityDescriptorText (const juce::String&)
{
    return std::nullopt;
}
} // namespace dorva::platform
