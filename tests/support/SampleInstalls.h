#pragma once

// For the Windows tests that install the sample installers into the prefix for real (through
// this build's program as the elevated runner): the installers the build made, taking away
// whatever one of them left, and putting back the shared folders and keys the tests created.
// The test program defines ORLVANE_SAMPLE_INSTALLERS_JSON and links TestSystem.cpp; its ctest
// entry holds the RESOURCE_LOCK orlvane_vendor_installs.

#include "TestSystem.h"

#include "base/ChosenFolders.h"
#include "base/ProgramConstants.h"
#include "install/InstalledScan.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dorva::test
{
/** Build paths name the host's files; Wine sees the host's root as drive Z:. */
inline juce::File fromHost (const juce::String& path)
{
    return juce::File ((path.startsWith ("Z:") ? path : "Z:" + path).replaceCharacter ('/', '\\'));
}

/** One sample installer of installers.json. */
struct Installer
{
    juce::String product, name, version, kind;
    juce::File file, payload;
};

/** The build's installer of a product (of that version, or the first listed). */
inline const Installer& installer (const juce::String& product, const juce::String& version = {})
{
    static const auto list = []
    {
        std::vector<Installer> result;
        const auto json = juce::JSON::parse (fromHost (ORLVANE_SAMPLE_INSTALLERS_JSON).loadFileAsString());

        if (auto* entries = json["installers"].getArray())
            for (const auto& e : *entries)
                result.push_back ({ e["product"].toString(), e["name"].toString(), e["version"].toString(), e["kind"].toString(), fromHost (e["file"].toString()), e.hasProperty ("payload") ? fromHost (e["payload"].toString()) : juce::File() });

        return result;
    }();

    for (const auto& i : list)
        if (i.product == product && (version.isEmpty() || i.version == version))
            return i;

    static const Installer none;
    ADD_FAILURE() << "no installer of " << product << " " << version << " in installers.json";
    return none;
}

inline juce::File knownFolder (platform::KnownFolder folder) { return juce::File (platform::knownFolderPath (folder)); }
inline juce::File vendorPrograms() { return knownFolder (platform::KnownFolder::programFiles).getChildFile ("Orlvane Audio"); }
inline juce::File standardVst3() { return knownFolder (platform::KnownFolder::programFiles).getChildFile ("Common Files\\VST3"); }

/** The runner's work folders in the prefix's Windows Temp folder. */
inline juce::Array<juce::File> runnerWorkFolders()
{
    return knownFolder (platform::KnownFolder::system).getParentDirectory().getChildFile ("Temp").findChildFiles (juce::File::findDirectories, false, juce::String (workFolderPrefix) + "*");
}

/** Takes away everything a product's installer left, whatever state it is in. */
inline void removeProduct (const Installer& i)
{
    namespace sample = orlvane::sample::testing;
    const auto appFolder = vendorPrograms().getChildFile (i.name);

    for (const auto& program : { appFolder.getChildFile ("unins000.exe"), appFolder.getChildFile (i.name + ".exe") })
        for (auto id : sample::processesRunning (program.getFullPathName().toWideCharPointer()))
            sample::endProcess (id);

    for (auto hive : { platform::RegistryHive::localMachine, platform::RegistryHive::currentUser })
        platform::deleteRegistryKey (hive, juce::String (receiptsKey) + "\\" + i.product);

    appFolder.deleteRecursively();
    standardVst3().getChildFile (i.name + ".vst3").deleteFile();
    defaultOrlvaneFolder().getChildFile (i.name).deleteRecursively();

    const auto moved = "unins-" + i.product + "-";

    for (const auto& file : juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, moved + "*.tmp"))
        file.deleteFile();

    sample::forgetDeletionsAtReboot (("\\" + moved).toWideCharPointer());
    sample::forgetDeletionsAtReboot (appFolder.getFullPathName().toWideCharPointer());
}

/** The vendor's shared folders and machine keys that the installers may create: remember()
    notes which did not exist yet, putBack() removes those of them that are empty again. */
class SharedInstallPlaces
{
public:
    void remember()
    {
        const auto programData = knownFolder (platform::KnownFolder::programData);

        for (const auto& folder : { vendorPrograms(), standardVst3(), defaultOrlvaneFolder(), programData.getChildFile ("Orlvane Audio\\Installed"), programData.getChildFile ("Orlvane Audio") })
            folders.emplace_back (folder, folder.isDirectory());

        for (const auto* key : { receiptsKey, "Software\\Orlvane Audio" })
            if (! platform::registryKeyExists (platform::RegistryHive::localMachine, key))
                keys.add (key);

        runnerRecordsExisted = platform::registryKeyExists (platform::RegistryHive::localMachine, runnerRecords);
    }

    void putBack()
    {
        for (const auto& [folder, existed] : folders)
            if (! existed && folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                folder.deleteFile();

        // the runner's records of the folders it made and handed to installers
        if (! runnerRecordsExisted)
            platform::deleteRegistryKey (platform::RegistryHive::localMachine, runnerRecords);

        for (const auto& key : keys)
            if (platform::registrySubkeyNames (platform::RegistryHive::localMachine, key, 16, 128).isEmpty())
                platform::deleteRegistryKey (platform::RegistryHive::localMachine, key);

        folders.clear();
        keys.clear();
    }

private:
    static constexpr const char* runnerRecords = "Software\\Orlvane Audio\\Runner";
    std::vector<std::pair<juce::File, bool>> folders;
    juce::StringArray keys;
    bool runnerRecordsExisted = false;
};
} // namespace dorva::test
