#include "app/SecondStart.h"

#include "app/CommandLine.h"

#include <juce_cryptography/juce_cryptography.h>

namespace dorva
{
SecondStart secondStartAction (const juce::String& commandLineText)
{
    const auto commandLine = parseCommandLine (splitCommandLine (commandLineText), false);

    if (commandLine.mode == LaunchMode::runner || commandLine.mode == LaunchMode::refused || commandLine.background)
        return {};

    SecondStart action;
    action.showWindow = true;

    if (commandLine.mode == LaunchMode::withLink)
        action.link = commandLine.link;

    return action;
}

juce::String instanceName (const juce::String& applicationName, const juce::File& dataRoot)
{
    if (dataRoot == juce::File())
        return applicationName;

    // Windows paths ignore case, so "C:\Data" and "c:\data" are one program's data
    const auto path = dataRoot.getFullPathName().toLowerCase();
    return applicationName + " " + juce::SHA256 (path.toUTF8()).toHexString().substring (0, 16);
}
} // namespace dorva
