#include "base/DataFolders.h"

#include "platform/KnownFolders.h"

namespace dorva
{
namespace
{
    // set before any thread reads it (see setDataRoot)
    juce::File dataRoot;

    juce::File vendorFolderIn (platform::KnownFolder root)
    {
        if (dataRoot != juce::File())
            return dataRoot.getChildFile (root == platform::KnownFolder::roamingAppData ? "Roaming" : "Local").getChildFile ("Orlvane Audio");

        const auto path = platform::knownFolderPath (root);

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return {};

        return juce::File (path).getChildFile ("Orlvane Audio");
    }
} // namespace

void setDataRoot (const juce::File& root)
{
    dataRoot = root;
}

juce::File fileIn (const juce::File& folder, const juce::String& name)
{
    return folder == juce::File() ? juce::File() : folder.getChildFile (name);
}

juce::File vendorRoamingFolder()
{
    return vendorFolderIn (platform::KnownFolder::roamingAppData);
}

juce::File dataFolder()
{
    return fileIn (vendorRoamingFolder(), "Manager");
}

juce::File localDataFolder()
{
    return fileIn (vendorFolderIn (platform::KnownFolder::localAppData), "Manager");
}
} // namespace dorva
