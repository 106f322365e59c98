#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace dorva::platform
{
/** One existing folder held open so that, while the hold lasts, nobody can rename, delete or
    replace it (no delete sharing); files may still be made in it. */
class HeldFolder
{
public:
    virtual ~HeldFolder() = default;

    /** The folder's final path as the system reports it from the handle (on Windows with
        "\\?\" in front). */
    virtual juce::String finalPath() const = 0;

    /** Which folder it is on its volume, the same text for every path to it. */
    virtual juce::String identity() const = 0;
};

/** Opens the folder itself, never a link in its place: nothing when the path names no folder,
    names a link, junction or other reparse point, or the folder is held by someone else in a
    way that forbids the hold. */
std::unique_ptr<HeldFolder> holdFolder (const juce::String& path);
} // namespace dorva::platform
