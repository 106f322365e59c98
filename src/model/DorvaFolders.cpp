// The folders the user chooses on the settings page: the vendor folder is tested by writing to
// it before it is taken, so that installers are never handed a folder they cannot fill.

#include "base/InstallFolders.h"
#include "l10n/Translations.h"
#include "model/Dorva.h"

namespace dorva
{
namespace
{
    const juce::String vendorFolderName ("Orlvane Audio");

    bool sameWindowsPath (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }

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

    /** Makes the folder and writes a small file into it, which is removed again. */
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
} // namespace

bool Dorva::chooseOrlvaneFolder (const juce::File& chosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto target = chosen.getFileName().equalsIgnoreCase (vendorFolderName) ? chosen : chosen.getChildFile (vendorFolderName);

    if (! canWriteTo (target))
    {
        notify (trFormat ("Cannot write to {0}. Choose another folder.", { target.getFullPathName() }), true);
        return false;
    }

    settings.orlvaneFolder = sameWindowsPath (target, defaultOrlvaneFolder()) ? juce::String() : target.getFullPathName();
    settingsChanged();
    return true;
}

void Dorva::chooseVst3Folder (const juce::File& chosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // the installers look for the standard folder themselves; only another one is passed on
    settings.vst3Folder = sameWindowsPath (chosen, defaultVst3Folder()) ? juce::String() : chosen.getFullPathName();
    settingsChanged();
}
} // namespace dorva
