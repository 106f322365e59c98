#include "install/InstallerCommand.h"

#include "base/ValidationRules.h"

namespace dorva
{
juce::String quoteArgument (const juce::String& text)
{
    if (! text.containsAnyOf (" \t\""))
        return text;

    return "\"" + text.replace ("\"", "\\\"") + "\"";
}

juce::String installerArguments (const juce::String& copyPath, const JobItem& item, const juce::String& logPath)
{
    juce::StringArray switches;

    if (item.selfUpdate)
    {
        switches.addArray ({ "/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/CLOSEAPPLICATIONS", "/FROMMANAGER" });
    }
    else if (hasExeExtension (copyPath)
             && isSafeFolderPath (item.orlvaneFolder)
             && (item.standardVst3 || isSafeFolderPath (item.vst3Folder))
             && (logPath.isEmpty() || isSafeFolderPath (logPath)))
    {
        switches.addArray ({ "/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/SP-", "/NOCLOSEAPPLICATIONS", "/NORESTARTAPPLICATIONS" });

        if (logPath.isNotEmpty())
            switches.add ("/LOG=\"" + logPath + "\"");

        switches.add ("/ORLVANEDIR=\"" + item.orlvaneFolder + "\"");

        if (! item.standardVst3)
            switches.add ("/VST3DIR=\"" + item.vst3Folder + "\"");
    }

    if (switches.isEmpty() || ! isSafeFolderPath (copyPath))
        return {};

    return quoteArgument (copyPath) + " " + switches.joinIntoString (" ");
}

juce::String uninstallerArguments (const juce::String& uninstallerPath)
{
    return quoteArgument (uninstallerPath) + " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART";
}
} // namespace dorva
