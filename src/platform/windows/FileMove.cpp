#include "platform/FileMove.h"

#include <windows.h>

namespace dorva::platform
{
bool moveFileOver (const juce::String& source, const juce::String& target)
{
    if (source.isEmpty() || target.isEmpty())
        return false;

    // Windows does not replace a read-only file; Wine would
    const auto attributes = GetFileAttributesW (target.toWideCharPointer());

    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;

    // a rename, never a copy (which would not be one step); not ReplaceFile, which keeps a
    // backup of its own beside the target and, under Wine, leaves it there when it fails
    return MoveFileExW (source.toWideCharPointer(), target.toWideCharPointer(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
} // namespace dorva::platform
