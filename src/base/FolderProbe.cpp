#include "base/FolderProbe.h"

namespace dorva
{
namespace
{
    /** Writes "ok" into the file in place: a replacement through a temporary file would delete
        an empty folder of that name and take its place. */
    bool writeProbe (const juce::File& probe)
    {
        juce::FileOutputStream out (probe);

        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed() || ! out.writeText ("ok", false, false, "\r\n"))
            return false;

        out.flush();
        return out.getStatus().wasOk();
    }
} // namespace

bool canWriteTo (const juce::File& folder)
{
    if (! folder.createDirectory().wasOk())
        return false;

    const auto probe = folder.getChildFile (".dorva-write-test");

    if (! writeProbe (probe))
        return false;

    probe.deleteFile();
    return true;
}
} // namespace dorva
