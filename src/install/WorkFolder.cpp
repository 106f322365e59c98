#include "install/WorkFolder.h"

#include "base/ProgramConstants.h"
#include "platform/KnownFolders.h"

namespace dorva
{
bool isWorkFolderName (const juce::String& name)
{
    const juce::String prefix (workFolderPrefix);

    // case-sensitive: the job queue only ever makes lower-case names
    if (! name.startsWith (prefix))
        return false;

    const auto digits = name.substring (prefix.length());
    return digits.length() == 32 && digits.containsOnly ("0123456789abcdef");
}

juce::String workDirectoryFor (const juce::String& name, const juce::String& systemFolder)
{
    if (! isWorkFolderName (name))
        return {};

    const auto system = systemFolder.trimCharactersAtEnd ("\\/");
    const auto separator = system.lastIndexOfAnyOf ("\\/");

    if (separator <= 0)
        return {};

    return system.substring (0, separator) + "\\Temp\\" + name;
}

juce::File workDirectoryFor (const juce::String& name)
{
    const auto path = workDirectoryFor (name, platform::knownFolderPath (platform::KnownFolder::system));

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}

juce::String statusFileSddl (const juce::String& readerSid)
{
    const juce::String own ("O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)");

    // only a plain identifier may stand in the text
    if (readerSid.length() < 4 || ! readerSid.startsWith ("S-1-") || ! readerSid.containsOnly ("S-0123456789"))
        return own;

    return own + "(A;;0x1200a9;;;" + readerSid + ")";
}

juce::String installerLogName (const juce::String& productCode, int index)
{
    return "install-" + productCode + "-" + juce::String (index) + ".log";
}

juce::String stageCopyName (int index)
{
    return "setup-" + juce::String (index) + ".exe";
}
} // namespace dorva
