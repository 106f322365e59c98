// What is installed, read back from the Wine prefix's real registry, manifest folders and files
// left by the real sample installers; the model's rescan and the start of an application. Every
// test puts back the receipts, files and folders it changed.

#include "ServerTestSupport.h"
#include "TestSystem.h"

#include "BuildConfig.h"
#include "base/ChosenFolders.h"
#include "base/DataFolders.h"
#include "base/Settings.h"
#include "base/ValidationRules.h"
#include "install/InstalledByDorvaFile.h"
#include "install/InstalledScan.h"
#include "l10n/Translations.h"
#include "model/Dorva.h"
#include "model/Library.h"
#include "model/Session.h"
#include "platform/FileOwner.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace dorva
{
namespace
{
    using platform::RegistryHive;
    namespace sample = orlvane::sample::testing;

    struct Installer
    {
        juce::String product, name, version, kind, receipt;
        juce::File file;
    };

    /** installers.json names host paths; Wine sees the host's root as drive Z:. */
    juce::File fromHost (const juce::String& path)
    {
        return juce::File ("Z:" + path.replaceCharacter ('/', '\\'));
    }

    const Installer& installer (const juce::String& product)
    {
        static const auto list = []
        {
            std::vector<Installer> result;
            const auto json = juce::JSON::parse (juce::File (ORLVANE_SAMPLE_INSTALLERS_JSON).loadFileAsString());

            if (auto* entries = json["installers"].getArray())
                for (const auto& e : *entries)
                    result.push_back ({ e["product"].toString(), e["name"].toString(), e["version"].toString(), e["kind"].toString(), e["receipt"].toString(), fromHost (e["file"].toString()) });

            return result;
        }();

        for (const auto& i : list)
            if (i.product == product)
                return i;

        static const Installer none;
        ADD_FAILURE() << "no installer of " << product << " in " << ORLVANE_SAMPLE_INSTALLERS_JSON;
        return none;
    }

    juce::File knownFolder (platform::KnownFolder folder)
    {
        return juce::File (platform::knownFolderPath (folder));
    }

    juce::File programRoot() { return knownFolder (platform::KnownFolder::programFiles).getChildFile ("Orlvane Audio"); }
    juce::File commonManifests() { return manifestFolders()[0]; }
    juce::File userManifests() { return manifestFolders()[1]; }

    juce::String receiptKeyOf (const juce::String& code)
    {
        return juce::String (receiptsKey) + "\\" + code;
    }

    juce::String escaped (const juce::String& path)
    {
        return path.replace ("\\", "\\\\");
    }

    juce::String recordText (const juce::String& product, const juce::String& version, const juce::String& extra = {})
    {
        return "{\"product\": \"" + product + "\", \"name\": \"" + product + "\", \"version\": \"" + version + "\"" + extra + "}";
    }

    /** Puts back, when it goes, every receipt, file and folder it was told about: as they were,
        or gone when they were not there; shared folders and keys it saw missing go when empty. */
    class PrefixState
    {
    public:
        PrefixState()
            : backups (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("discovery-backup-" + juce::Uuid().toString()))
        {
            backups.createDirectory();
        }

        ~PrefixState()
        {
            for (auto it = files.rbegin(); it != files.rend(); ++it)
            {
                it->first.deleteRecursively();

                if (it->second.has_value())
                    it->first.replaceWithData (it->second->getData(), it->second->getSize());
            }

            for (const auto& [folder, backup] : folders)
            {
                folder.deleteRecursively();

                if (backup != juce::File())
                    backup.copyDirectoryTo (folder);
            }

            for (const auto& [place, value] : receipts)
            {
                platform::deleteRegistryKey (place.first, place.second);

                if (value.has_value())
                    platform::writeRegistryString (place.first, place.second, "receipt", *value);
            }

            // deepest first
            for (auto it = foldersToTidy.rbegin(); it != foldersToTidy.rend(); ++it)
                if (it->isDirectory() && it->getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                    it->deleteFile();

            for (auto it = keysToTidy.rbegin(); it != keysToTidy.rend(); ++it)
                if (platform::registrySubkeyNames (it->first, it->second, 1, 256).isEmpty())
                    platform::deleteRegistryKey (it->first, it->second);

            backups.deleteRecursively();
        }

        void saveReceipt (RegistryHive hive, const juce::String& keyPath)
        {
            const std::pair<RegistryHive, juce::String> place { hive, keyPath };

            if (receipts.count (place) == 0)
                receipts[place] = platform::readRegistryString (hive, keyPath, "receipt", 1 << 20);
        }

        void saveFile (const juce::File& file)
        {
            for (const auto& [known, bytes] : files)
                if (known == file)
                    return;

            std::optional<juce::MemoryBlock> bytes;

            if (file.existsAsFile())
            {
                bytes.emplace();
                file.loadFileAsData (*bytes);
            }

            files.emplace_back (file, std::move (bytes));
        }

        void saveFolder (const juce::File& folder)
        {
            if (folders.count (folder) != 0)
                return;

            juce::File backup;

            if (folder.isDirectory())
            {
                backup = backups.getChildFile (juce::String (folders.size()));
                folder.copyDirectoryTo (backup);
            }

            folders[folder] = backup;
        }

        void tidyFolder (const juce::File& folder)
        {
            if (! folder.exists())
                foldersToTidy.push_back (folder);
        }

        void tidyKey (RegistryHive hive, const juce::String& keyPath)
        {
            if (! platform::registryKeyExists (hive, keyPath))
                keysToTidy.emplace_back (hive, keyPath);
        }

    private:
        juce::File backups;
        std::map<std::pair<RegistryHive, juce::String>, std::optional<juce::String>> receipts;
        std::vector<std::pair<juce::File, std::optional<juce::MemoryBlock>>> files;
        std::map<juce::File, juce::File> folders;
        std::vector<juce::File> foldersToTidy;
        std::vector<std::pair<RegistryHive, juce::String>> keysToTidy;
    };

    class Discovery : public ::testing::Test
    {
    protected:
        PrefixState prefix;
        juce::File work;

        void SetUp() override
        {
            ASSERT_NE (commonManifests(), juce::File());
            ASSERT_NE (userManifests(), juce::File());

            work = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("discovery-test-" + juce::Uuid().toString());
            ASSERT_TRUE (work.createDirectory());

            for (const auto& folder : { programRoot(),
                                        defaultVst3Folder(),
                                        commonManifests().getParentDirectory(),
                                        commonManifests(),
                                        userManifests().getParentDirectory(),
                                        userManifests() })
                prefix.tidyFolder (folder);

            for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                for (const auto* key : { "Software\\Orlvane Audio", receiptsKey, "Software\\WOW6432Node\\Orlvane Audio", "Software\\WOW6432Node\\Orlvane Audio\\Installed" })
                    prefix.tidyKey (hive, key);
        }

        void TearDown() override
        {
            work.deleteRecursively();
        }

        void writeReceipt (RegistryHive hive, const juce::String& code, const juce::String& text)
        {
            prefix.saveReceipt (hive, receiptKeyOf (code));
            ASSERT_TRUE (platform::writeRegistryString (hive, receiptKeyOf (code), "receipt", text)) << code;
        }

        void removeReceipt (RegistryHive hive, const juce::String& code)
        {
            prefix.saveReceipt (hive, receiptKeyOf (code));
            platform::deleteRegistryKey (hive, receiptKeyOf (code));
        }

        juce::File writeManifest (const juce::File& folder, const juce::String& fileName, const juce::String& text)
        {
            const auto file = folder.getChildFile (fileName);
            prefix.saveFile (file);
            EXPECT_TRUE (folder.createDirectory().wasOk()) << folder.getFullPathName();
            EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr)) << file.getFullPathName();
            return file;
        }

        juce::File appFolderOf (const Installer& i) const { return programRoot().getChildFile (i.name); }

        /** Runs a product's real installer from a stage copy with the runner's switches. */
        void install (const Installer& i)
        {
            ASSERT_TRUE (i.file.existsAsFile()) << i.file.getFullPathName();

            for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                prefix.saveReceipt (hive, receiptKeyOf (i.product));

            prefix.saveFolder (appFolderOf (i));
            prefix.saveFile (defaultVst3Folder().getChildFile (i.name + ".vst3"));
            prefix.saveFile (commonManifests().getChildFile (i.product + ".json"));

            const auto stage = work.getChildFile ("stage");
            ASSERT_TRUE (stage.createDirectory().wasOk());
            const auto copy = stage.getChildFile ("setup-" + i.product + ".exe");
            ASSERT_TRUE (i.file.copyFileTo (copy));

            auto quoted = [] (const juce::File& f)
            { return "\"" + f.getFullPathName() + "\""; };
            const auto commandLine = quoted (copy) + " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /NOCLOSEAPPLICATIONS /NORESTARTAPPLICATIONS"
                                     + " /LOG=" + quoted (work.getChildFile (i.product + ".log"))
                                     + " /ORLVANEDIR=" + quoted (work.getChildFile ("Orlvane Audio Data"));

            ASSERT_EQ (sample::runToEnd (commandLine.toWideCharPointer(), stage.getFullPathName().toWideCharPointer()), 0ul)
                << work.getChildFile (i.product + ".log").loadFileAsString();
        }
    };

    std::optional<InstalledProduct> found (const InstalledProducts& installed, const juce::String& code)
    {
        const auto it = installed.find (code);
        return it == installed.end() ? std::nullopt : std::optional<InstalledProduct> (it->second);
    }
} // namespace

TEST_F (Discovery, RealInstallersLeaveTracesThatTheScanReads)
{
    const auto& plugin = installer ("ember-drive");
    const auto& userApp = installer ("test-user-receipt");
    const auto& manifestOnly = installer ("test-manifest");
    ASSERT_EQ (plugin.receipt, "hklm");
    ASSERT_EQ (userApp.receipt, "hkcu");
    ASSERT_EQ (manifestOnly.receipt, "manifest");

    ASSERT_NO_FATAL_FAILURE (install (plugin));
    ASSERT_NO_FATAL_FAILURE (install (userApp));
    ASSERT_NO_FATAL_FAILURE (install (manifestOnly));

    const auto installed = scanInstalled();

    const auto ember = found (installed, plugin.product);
    ASSERT_TRUE (ember.has_value());
    EXPECT_EQ (ember->source, InstalledSource::machineReceipt);
    EXPECT_EQ (ember->name, plugin.name);
    EXPECT_EQ (ember->version, plugin.version);
    EXPECT_EQ (ember->uninstaller, appFolderOf (plugin).getChildFile ("unins000.exe").getFullPathName());
    EXPECT_TRUE (isSafeUninstallerPath (ember->uninstaller, allowedProgramRoots())) << "what the runner will accept";
    EXPECT_EQ (vst3Path (*ember), defaultVst3Folder().getChildFile (plugin.name + ".vst3").getFullPathName());
    EXPECT_TRUE (juce::File (vst3Path (*ember)).existsAsFile());
    EXPECT_EQ (standalonePath (*ember), "");

    const auto user = found (installed, userApp.product);
    ASSERT_TRUE (user.has_value());
    EXPECT_EQ (user->source, InstalledSource::userReceipt);
    EXPECT_EQ (user->uninstaller, "") << "only machine receipts give an uninstaller";
    EXPECT_EQ (standalonePath (*user), appFolderOf (userApp).getChildFile (userApp.name + ".exe").getFullPathName());

    // Wine gives the installer's manifest the prefix user's owner, which is no trusted account
    const auto manifestFile = commonManifests().getChildFile (manifestOnly.product + ".json");
    ASSERT_TRUE (manifestFile.existsAsFile());
    EXPECT_EQ (found (installed, manifestOnly.product).has_value(), isOwnedByTrustedAccount (manifestFile));

    // the same manifest in the user's own folder counts
    writeManifest (userManifests(), manifestOnly.product + ".json", manifestFile.loadFileAsString());
    const auto fromUserFolder = found (scanInstalled(), manifestOnly.product);
    ASSERT_TRUE (fromUserFolder.has_value());
    EXPECT_EQ (fromUserFolder->source, InstalledSource::manifest);
    EXPECT_EQ (fromUserFolder->version, manifestOnly.version);
    EXPECT_EQ (fromUserFolder->components.size(), 0) << "manifests give no components";

    // what the catalogue offers against what the receipt says
    Product product;
    product.code = plugin.product;
    product.installed = ember;

    for (const auto& [offered, update] : { std::pair<const char*, bool> { "1.4.3", true }, { "1.4.2", false }, { "1.4.1", false } })
    {
        product.release = ProductRelease {};
        product.release->version = offered;
        EXPECT_EQ (hasUpdate (product), update) << offered;
    }
}

TEST_F (Discovery, ReceiptsOfBothHivesAndManifestsTakePrecedenceInTurn)
{
    const auto inside = programRoot().getChildFile ("Discovery Both\\unins000.exe").getFullPathName();
    const auto uninstall = ", \"uninstall\": \"" + escaped (inside) + "\"";

    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "discovery-both", recordText ("discovery-both", "1.0", uninstall)));
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-both", recordText ("discovery-both", "2.0")));
    writeManifest (userManifests(), "discovery-both.json", recordText ("discovery-both", "3.0"));

    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-user", recordText ("discovery-user", "2.0", uninstall)));
    writeManifest (userManifests(), "discovery-user.json", recordText ("discovery-user", "3.0"));

    writeManifest (userManifests(), "discovery-manifest.json", recordText ("discovery-manifest", "4.1", ", \"components\": {\"vst3\": \"C:\\\\VST3\\\\x.vst3\"}"));
    writeManifest (userManifests(), "discovery-other.json", recordText ("discovery-named", "1.0"));

    // a receipt under another product's key gives way to the user's
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "discovery-mismatch", recordText ("discovery-else", "1.0")));
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-mismatch", recordText ("discovery-mismatch", "1.1")));

    // an uninstaller and an application outside the program roots are dropped, the plug-in stays
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "discovery-outside", recordText ("discovery-outside", "1.0", ", \"uninstall\": \"C:\\\\Windows\\\\unins000.exe\", \"components\": {\"vst3\": \"D:\\\\Plug-ins\\\\x.vst3\", "
                                                                                                                                    "\"app\": \"C:\\\\users\\\\Public\\\\x.exe\"}")));

    // keys that are not product codes, empty receipts, and the 32-bit view are not read
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "Discovery-Upper", recordText ("discovery-upper", "1.0")));
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-empty", ""));
    prefix.saveReceipt (RegistryHive::localMachine, "Software\\WOW6432Node\\Orlvane Audio\\Installed\\discovery-wow");
    ASSERT_TRUE (platform::writeRegistryString (RegistryHive::localMachine, "Software\\WOW6432Node\\Orlvane Audio\\Installed\\discovery-wow", "receipt", recordText ("discovery-wow", "1.0")));

    const auto machine = readReceipts (RegistryHive::localMachine);
    EXPECT_EQ (machine.count ("discovery-both"), 1u);
    EXPECT_EQ (machine.count ("Discovery-Upper"), 0u);
    EXPECT_EQ (machine.count ("discovery-wow"), 0u);
    EXPECT_EQ (readReceipts (RegistryHive::currentUser).count ("discovery-empty"), 0u);

    const auto installed = scanInstalled();

    struct Expected
    {
        const char* code;
        InstalledSource source;
        const char* version;
    };

    for (const auto& e : { Expected { "discovery-both", InstalledSource::machineReceipt, "1.0" },
                           Expected { "discovery-user", InstalledSource::userReceipt, "2.0" },
                           Expected { "discovery-manifest", InstalledSource::manifest, "4.1" },
                           Expected { "discovery-mismatch", InstalledSource::userReceipt, "1.1" },
                           Expected { "discovery-outside", InstalledSource::machineReceipt, "1.0" } })
    {
        const auto r = found (installed, e.code);
        ASSERT_TRUE (r.has_value()) << e.code;
        EXPECT_EQ (r->source, e.source) << e.code;
        EXPECT_EQ (r->version, e.version) << e.code;
    }

    EXPECT_EQ (installed.at ("discovery-both").uninstaller, inside);
    EXPECT_EQ (installed.at ("discovery-user").uninstaller, "");
    EXPECT_EQ (installed.at ("discovery-manifest").components.size(), 0);

    const auto& outside = installed.at ("discovery-outside");
    EXPECT_EQ (outside.uninstaller, "");
    EXPECT_FALSE (outside.components.containsKey ("app"));
    EXPECT_EQ (vst3Path (outside), "D:\\Plug-ins\\x.vst3");

    for (const auto* absent : { "discovery-other", "discovery-named", "discovery-upper", "discovery-empty", "discovery-wow", "discovery-else" })
        EXPECT_EQ (installed.count (absent), 0u) << absent;
}

TEST_F (Discovery, ReceiptsAreReadUpTo262144BytesAndUpTo1024Keys)
{
    // a REG_SZ of 131071 characters takes 262144 bytes with its terminating zero
    auto receiptOfLength = [] (const juce::String& code, int length)
    {
        const auto head = "{\"product\": \"" + code + "\", \"version\": \"1.0\", \"name\": \"";
        const juce::String tail ("\"}");
        return head + juce::String::repeatedString ("n", length - head.length() - tail.length()) + tail;
    };

    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-fits", receiptOfLength ("discovery-fits", 131071)));
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-too-big", receiptOfLength ("discovery-too-big", 131072)));

    auto user = readReceipts (RegistryHive::currentUser);
    ASSERT_EQ (user.count ("discovery-fits"), 1u);
    EXPECT_EQ (user["discovery-fits"].length(), 131071);
    EXPECT_EQ (user.count ("discovery-too-big"), 0u);
    EXPECT_TRUE (scanInstalled().count ("discovery-fits") == 1);

    removeReceipt (RegistryHive::currentUser, "discovery-fits");
    removeReceipt (RegistryHive::currentUser, "discovery-too-big");

    // more subkeys than the scan looks at: the enumeration stops after 1024 indexes
    const int keys = 1030;
    auto codeOf = [] (int n)
    { return "zz-discovery-limit-" + juce::String (n).paddedLeft ('0', 4); };

    for (int n = 0; n < keys; ++n)
        ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, codeOf (n), recordText (codeOf (n), "1.0")));

    const auto names = platform::registrySubkeyNames (RegistryHive::currentUser, receiptsKey, 4096, 256);
    ASSERT_GE (names.size(), keys);
    ASSERT_LT (names.size() - keys, maxReceiptIndexes) << "the prefix holds too many other receipts for this test";

    user = readReceipts (RegistryHive::currentUser);
    EXPECT_LE ((int) user.size(), maxReceiptIndexes);
    EXPECT_EQ (user.count (codeOf (0)), 1u);
    EXPECT_EQ (user.count (codeOf (keys - 1)), 0u);
}

// Anyone can write the user's receipts and manifests: one nested thousands of levels deep would
// overflow the stack of JUCE's recursive parser at every scan, and so at every start.
TEST_F (Discovery, ReceiptsAndManifestsNestedTooDeeplyAreSkipped)
{
    // as deep as the size limits allow: 262144 bytes of a receipt, 65536 of a manifest
    auto nestedRecord = [] (const juce::String& code, int levels)
    { return recordText (code, "1.0", ", \"x\": " + juce::String::repeatedString ("[", levels)); };

    const auto receipt = nestedRecord ("discovery-nested", 130000);
    ASSERT_LT (receipt.length(), 131071);
    writeReceipt (RegistryHive::currentUser, "discovery-nested", receipt);
    writeManifest (userManifests(), "discovery-nested-manifest.json", nestedRecord ("discovery-nested-manifest", 65000));
    writeReceipt (RegistryHive::currentUser, "discovery-beside", recordText ("discovery-beside", "1.0"));

    ASSERT_EQ (readReceipts (RegistryHive::currentUser).count ("discovery-nested"), 1u) << "read, then refused";

    const auto installed = scanInstalled();
    EXPECT_EQ (installed.count ("discovery-nested"), 0u);
    EXPECT_EQ (installed.count ("discovery-nested-manifest"), 0u);
    EXPECT_EQ (installed.count ("discovery-beside"), 1u);
}

TEST_F (Discovery, ManifestFilesAreReadUpTo65536BytesAndUpTo256Files)
{
    auto manifestOfSize = [] (const juce::String& code, int bytes)
    {
        const auto text = recordText (code, "1.0");
        return text.dropLastCharacters (1) + juce::String::repeatedString (" ", bytes - text.length()) + "}";
    };

    writeManifest (userManifests(), "discovery-edge.json", manifestOfSize ("discovery-edge", 65536));
    writeManifest (userManifests(), "discovery-large.json", manifestOfSize ("discovery-large", 65537));
    writeManifest (userManifests(), "Discovery-Cased.json", recordText ("discovery-cased", "1.0"));
    writeManifest (userManifests(), "discovery.extra.json", recordText ("discovery.extra", "1.0"));
    writeManifest (userManifests(), "discovery-text.txt", recordText ("discovery-text", "1.0"));

    // installers may write a byte-order mark
    const auto bom = userManifests().getChildFile ("discovery-bom.json");
    prefix.saveFile (bom);
    const auto bomText = recordText ("discovery-bom", "1.0");
    juce::MemoryBlock bomBytes ("\xef\xbb\xbf", 3);
    bomBytes.append (bomText.toRawUTF8(), bomText.getNumBytesAsUTF8());
    ASSERT_TRUE (bom.replaceWithData (bomBytes.getData(), bomBytes.getSize()));

    auto installed = scanInstalled();
    EXPECT_EQ (installed.count ("discovery-edge"), 1u);
    EXPECT_EQ (installed.count ("discovery-large"), 0u);
    EXPECT_EQ (installed.count ("discovery-cased"), 0u);
    EXPECT_EQ (installed.count ("discovery.extra"), 0u);
    EXPECT_EQ (installed.count ("discovery-text"), 0u);
    EXPECT_EQ (installed.count ("discovery-bom"), 1u);

    // more files than the scan reads: the first 256 of both folders, the common one first
    const int files = 260;
    auto codeOf = [] (int n)
    { return "zz-discovery-many-" + juce::String (n).paddedLeft ('0', 3); };

    for (int n = 0; n < files; ++n)
        writeManifest (userManifests(), codeOf (n) + ".json", recordText (codeOf (n), "1.0"));

    const auto inCommon = commonManifests().isDirectory() ? commonManifests().getNumberOfChildFiles (juce::File::findFiles, "*.json") : 0;
    const auto inUser = userManifests().getNumberOfChildFiles (juce::File::findFiles, "*.json");
    ASSERT_LT (inCommon + inUser - files, maxManifestFiles) << "the prefix holds too many other manifests for this test";

    installed = scanInstalled();
    int read = 0;

    for (int n = 0; n < files; ++n)
        read += (int) installed.count (codeOf (n));

    EXPECT_GT (read, 0);
    EXPECT_EQ (installed.count (codeOf (files - 1)), 0u);
    EXPECT_LE (read + inCommon, maxManifestFiles);
}

TEST_F (Discovery, ManifestsInTheCommonFolderCountOnlyWhenATrustedAccountOwnsThem)
{
    const auto text = recordText ("discovery-owned", "1.0");
    const auto common = writeManifest (commonManifests(), "discovery-owned.json", text);

    const auto owner = platform::fileOwnerSid (common.getFullPathName());
    ASSERT_TRUE (owner.has_value()) << "the owner is read from the file's security descriptor";
    EXPECT_TRUE (owner->startsWith ("S-1-")) << *owner;
    EXPECT_FALSE (platform::fileOwnerSid (commonManifests().getChildFile ("discovery-missing.json").getFullPathName()).has_value());
    EXPECT_FALSE (isOwnedByTrustedAccount (commonManifests().getChildFile ("discovery-missing.json")));

    // under Wine the file belongs to the prefix's ordinary user, as a planted file would
    const auto trusted = isTrustedOwnerSid (*owner);
    EXPECT_EQ (isOwnedByTrustedAccount (common), trusted);
    EXPECT_EQ (scanInstalled().count ("discovery-owned"), trusted ? 1u : 0u) << "owner " << *owner;

    // the same file in the user's own folder is accepted whoever owns it
    writeManifest (userManifests(), "discovery-owned.json", text);
    const auto fromUser = found (scanInstalled(), "discovery-owned");
    ASSERT_TRUE (fromUser.has_value());
    EXPECT_EQ (fromUser->source, InstalledSource::manifest);

    if (! trusted)
        GTEST_SKIP() << "Wine gives every file the owner " << *owner
                     << " (the prefix's user) and keeps no other, even after SetNamedSecurityInfo reports success: a manifest owned by "
                        "Administrators, LocalSystem or TrustedInstaller, and so the choice between two manifests of one product in "
                        "the two folders, cannot be made here. The accounts are in isTrustedOwnerSid's table and the choice in "
                        "combineInstalled's.";

    // an elevated process on Windows makes files owned by Administrators: the newer manifest wins
    writeManifest (commonManifests(), "discovery-owned.json", recordText ("discovery-owned", "2.0"));
    writeManifest (userManifests(), "discovery-owned.json", recordText ("discovery-owned", "2.1"));
    EXPECT_EQ (scanInstalled().at ("discovery-owned").version, "2.1");

    writeManifest (commonManifests(), "discovery-owned.json", "{\"product\": \"discovery-owned\", \"name\": \"common\", \"version\": \"2.1\"}");
    EXPECT_EQ (scanInstalled().at ("discovery-owned").name, "common") << "equal versions keep the common folder's";
}

//==============================================================================
namespace
{
    /** The model with a clock of its own and no server. */
    class DiscoveryModel : public Discovery
    {
    protected:
        juce::int64 clock = 1700000000;

        Dorva::Options options()
        {
            Dorva::Options o;
            // nothing listens there: refreshes fail at once as "network"
            o.apiBaseAddress = "https://localhost:9/api/dorva/v1";
            o.clock = [this]
            { return clock; };
            o.openInBrowser = [] (const juce::String&)
            { return false; };
            return o;
        }

        /** A signed-in session with a cached catalogue of these products, as a previous run
            leaves it. */
        static void cacheCatalogue (std::initializer_list<std::pair<const char*, const char*>> products)
        {
            juce::Array<juce::var> list;

            for (const auto& [code, name] : products)
                list.add (test::object ({ { "code", code }, { "name", name }, { "type", "app" }, { "release", test::object ({ { "version", "9.0.0" } }) } }));

            ASSERT_TRUE (saveSession ({ juce::String (buildconfig::sessionTokenPrefix) + "discoverytest", "discovery@example.com" }));
            saveLibrary (test::object ({ { "products", list } }), test::object ({ { "email", "discovery@example.com" } }));
            ASSERT_TRUE (libraryFile().existsAsFile());
        }
    };

    struct ChangeCounter : juce::ChangeListener
    {
        int changes = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    };
} // namespace

TEST_F (DiscoveryModel, TheTimerRescansAfter30SecondsAndTellsWhenSomethingChanged)
{
    sessionFile().deleteFile();
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-timer", recordText ("discovery-timer", "1.0")));

    Dorva model (options());
    ASSERT_EQ (model.getState(), SignInState::signedOut);
    EXPECT_EQ (model.getInstalled().count ("discovery-timer"), 1u) << "scanned when the model is built";
    EXPECT_EQ (model.getLastInstalledScan(), clock);

    ChangeCounter counter;
    model.addChangeListener (&counter);
    test::pump (50);
    counter.changes = 0;
    const auto built = clock;

    auto tickAt = [&] (juce::int64 secondsAfterBuild)
    {
        clock = built + secondsAfterBuild;
        model.tick();
        test::pump (50);
    };

    removeReceipt (RegistryHive::currentUser, "discovery-timer");

    tickAt (29);
    EXPECT_EQ (model.getInstalled().count ("discovery-timer"), 1u) << "29 seconds after the last scan";
    EXPECT_EQ (model.getLastInstalledScan(), built);
    EXPECT_EQ (counter.changes, 0);

    tickAt (30);
    EXPECT_EQ (model.getInstalled().count ("discovery-timer"), 0u);
    EXPECT_EQ (model.getLastInstalledScan(), built + 30);
    EXPECT_EQ (counter.changes, 1);

    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-timer", recordText ("discovery-timer", "1.0")));
    tickAt (61);
    EXPECT_EQ (model.getInstalled().count ("discovery-timer"), 1u);
    EXPECT_EQ (counter.changes, 2);

    // an update made outside the program changes no count but what the cards show
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::currentUser, "discovery-timer", recordText ("discovery-timer", "1.1")));
    tickAt (92);
    EXPECT_EQ (model.getInstalled().at ("discovery-timer").version, "1.1");
    EXPECT_EQ (counter.changes, 3);

    tickAt (123);
    EXPECT_EQ (model.getLastInstalledScan(), built + 123);
    EXPECT_EQ (counter.changes, 3) << "nothing changed";

    model.removeChangeListener (&counter);
}

TEST_F (DiscoveryModel, ProductsCarryTheirInstalledRecordAndTheHashThisProgramInstalled)
{
    const auto hash = juce::String::repeatedString ("5a", 32);
    const InstalledHashes saved { { "discovery-hashed", hash }, { "discovery-gone", juce::String::repeatedString ("0", 64) } };
    ASSERT_TRUE (saveInstalledByDorva (saved));

    // one object over CR LF lines, UTF-8 without byte-order mark
    juce::MemoryBlock bytes;
    ASSERT_TRUE (installedByDorvaFile().loadFileAsData (bytes));
    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (bytes.getData())), bytes.getSize());
    EXPECT_EQ (text, installedByDorvaJson (saved));
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_NE ((juce::uint8) static_cast<const char*> (bytes.getData())[0], 0xef);

    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "discovery-hashed", recordText ("discovery-hashed", "2.0.0.1")));
    ASSERT_NO_FATAL_FAILURE (cacheCatalogue ({ { "discovery-hashed", "Discovery Hashed" }, { "discovery-absent", "Discovery Absent" } }));

    Dorva model (options());
    ASSERT_EQ (model.getState(), SignInState::signedIn);
    EXPECT_EQ (model.getInstalledByDorva(), saved);

    const auto* hashed = model.findProduct ("discovery-hashed");
    ASSERT_NE (hashed, nullptr);
    ASSERT_TRUE (hashed->installed.has_value());
    EXPECT_EQ (hashed->installed->version, "2.0.0.1");
    EXPECT_EQ (hashed->installedByDorva, hash);

    const auto* absent = model.findProduct ("discovery-absent");
    ASSERT_NE (absent, nullptr);
    EXPECT_FALSE (absent->installed.has_value());
    EXPECT_EQ (absent->installedByDorva, "");

    // a rescan takes the record away from the product once the receipt is gone
    removeReceipt (RegistryHive::localMachine, "discovery-hashed");
    EXPECT_TRUE (model.refreshInstalled());
    EXPECT_FALSE (model.findProduct ("discovery-hashed")->installed.has_value());
    EXPECT_FALSE (model.refreshInstalled()) << "nothing changed since";

    test::runUntil ([&]
                    { return model.getBusy() == 0; });
}

TEST_F (DiscoveryModel, OpenAppStartsTheInstalledApplicationOrSaysItCouldNotBeStarted)
{
    const auto& app = installer ("loom-studio");
    ASSERT_EQ (app.kind, "app");
    ASSERT_NO_FATAL_FAILURE (install (app));

    const auto appFile = appFolderOf (app).getChildFile (app.name + ".exe");
    ASSERT_TRUE (appFile.existsAsFile());

    // an application that is there but cannot run, and one whose file is missing
    const auto brokenFolder = programRoot().getChildFile ("Discovery Broken");
    prefix.saveFolder (brokenFolder);
    ASSERT_TRUE (brokenFolder.createDirectory().wasOk());
    const auto broken = brokenFolder.getChildFile ("Broken.exe");
    ASSERT_TRUE (broken.replaceWithText ("not a program"));

    auto appReceipt = [] (const juce::String& code, const juce::File& file)
    {
        return recordText (code, "1.0", ", \"components\": {\"app\": \"" + escaped (file.getFullPathName()) + "\"}");
    };

    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "discovery-broken", appReceipt ("discovery-broken", broken)));
    ASSERT_NO_FATAL_FAILURE (writeReceipt (RegistryHive::localMachine, "discovery-missing", appReceipt ("discovery-missing", brokenFolder.getChildFile ("Missing.exe"))));

    ASSERT_NO_FATAL_FAILURE (cacheCatalogue ({ { "loom-studio", "Loom Studio" }, { "ember-drive", "Ember Drive" }, { "discovery-broken", "Discovery Broken" }, { "discovery-missing", "Discovery Missing" } }));

    Dorva model (options());
    ASSERT_EQ (model.getState(), SignInState::signedIn);

    const auto* loom = model.findProduct ("loom-studio");
    ASSERT_NE (loom, nullptr);
    ASSERT_TRUE (loom->installed.has_value());
    EXPECT_EQ (standalonePath (*loom->installed), appFile.getFullPathName());

    const auto exe = std::wstring (appFile.getFullPathName().toWideCharPointer());

    for (auto id : sample::processesRunning (exe))
        sample::endProcess (id);

    model.openApp ("loom-studio");
    std::vector<unsigned long> started;
    EXPECT_TRUE (test::runUntil ([&]
                                 { return ! (started = sample::processesRunning (exe)).empty(); },
                                 20000))
        << "the application was started";

    for (auto id : started)
        sample::endProcess (id);

    // products without an application, unknown codes and missing files: nothing happens
    model.openApp ("ember-drive");
    model.openApp ("no-such-product");
    model.openApp ("discovery-missing");
    test::pump (50);

    for (const auto& notice : model.getNotices())
        ADD_FAILURE() << "unexpected notice: " << notice.text;

    model.openApp ("discovery-broken");
    ASSERT_EQ (model.getNotices().size(), 1u);
    EXPECT_TRUE (model.getNotices()[0].isError);
    EXPECT_EQ (model.getNotices()[0].text, trFormat ("{0} could not be started.", { "Discovery Broken" }));

    test::runUntil ([&]
                    { return model.getBusy() == 0; });
}
} // namespace dorva
