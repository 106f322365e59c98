// The sample installers run as the elevated runner runs them, in the Wine prefix's real Program
// Files, VST3 folder and registry; every test removes what it left there.

#include "TestSystem.h"

#include "platform/KnownFolders.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <regex>

namespace orlvane::sample::testing
{
namespace
{
    using dorva::platform::KnownFolder;
    using dorva::platform::RegistryHive;

    struct Installer
    {
        juce::String product, name, version, kind, receipt, fileName;
        juce::File file, payload;
        int exitCode = 0, installDelayMs = 0, uninstallDelayMs = 0;
        bool singleInstance = false, uninstallHangs = false, test = false;
    };

    /** installers.json names host paths; Wine sees the host's root as drive Z:. */
    juce::File fromHost (const juce::String& path)
    {
        return juce::File ("Z:" + path.replaceCharacter ('/', '\\'));
    }

    const std::vector<Installer>& installers()
    {
        static const auto list = []
        {
            std::vector<Installer> result;
            const auto json = juce::JSON::parse (juce::File (ORLVANE_SAMPLE_INSTALLERS_JSON).loadFileAsString());

            if (auto* entries = json["installers"].getArray())
            {
                for (const auto& e : *entries)
                {
                    Installer i;
                    i.product = e["product"].toString();
                    i.name = e["name"].toString();
                    i.version = e["version"].toString();
                    i.kind = e["kind"].toString();
                    i.receipt = e["receipt"].toString();
                    i.fileName = e["file_name"].toString();
                    i.file = fromHost (e["file"].toString());
                    i.payload = e.hasProperty ("payload") ? fromHost (e["payload"].toString()) : juce::File();
                    i.exitCode = (int) e["exit_code"];
                    i.installDelayMs = (int) e["install_delay_ms"];
                    i.uninstallDelayMs = (int) e["uninstall_delay_ms"];
                    i.singleInstance = (bool) e["single_instance"];
                    i.uninstallHangs = (bool) e["uninstall_hangs"];
                    i.test = (bool) e["test"];
                    result.push_back (i);
                }
            }

            return result;
        }();

        return list;
    }

    const Installer& installer (const juce::String& product, const juce::String& version = {})
    {
        for (const auto& i : installers())
            if (i.product == product && (version.isEmpty() || i.version == version))
                return i;

        static const Installer none;
        ADD_FAILURE() << "no installer of " << product << " " << version << " in installers.json";
        return none;
    }

    std::wstring wide (const juce::String& text)
    {
        return text.toWideCharPointer();
    }

    std::wstring quoted (const juce::File& file)
    {
        return L"\"" + wide (file.getFullPathName()) + L"\"";
    }

    const juce::String receiptKeyOf (const Installer& i)
    {
        return "Software\\Orlvane Audio\\Installed\\" + i.product;
    }

    juce::File programFiles()
    {
        return juce::File (dorva::platform::knownFolderPath (KnownFolder::programFiles));
    }

    juce::File appFolderOf (const Installer& i)
    {
        return programFiles().getChildFile ("Orlvane Audio").getChildFile (i.name);
    }

    juce::File standardVst3()
    {
        return programFiles().getChildFile ("Common Files").getChildFile ("VST3");
    }

    juce::File manifestOf (const Installer& i)
    {
        return juce::File (dorva::platform::knownFolderPath (KnownFolder::programData)).getChildFile ("Orlvane Audio\\Installed").getChildFile (i.product + ".json");
    }

    std::optional<juce::String> registryReceipt (RegistryHive hive, const Installer& i)
    {
        return dorva::platform::readRegistryString (hive, receiptKeyOf (i), "receipt", 262144);
    }

    bool sameBytes (const juce::File& a, const juce::File& b)
    {
        juce::MemoryBlock x, y;
        return a.loadFileAsData (x) && b.loadFileAsData (y) && x == y;
    }

    //==============================================================================
    class SampleInstallerTest : public ::testing::Test
    {
    protected:
        juce::File work;
        std::vector<const Installer*> touched;
        std::vector<std::pair<juce::File, bool>> sharedFolders;
        std::vector<std::pair<RegistryHive, juce::String>> sharedKeys;

        void SetUp() override
        {
            ASSERT_FALSE (installers().empty()) << ORLVANE_SAMPLE_INSTALLERS_JSON;
            work = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sample-installer-test-" + juce::Uuid().toString());
            ASSERT_TRUE (work.createDirectory());

            const auto programData = juce::File (dorva::platform::knownFolderPath (KnownFolder::programData));

            // folders and keys that the installers share: those made during a test go at its end
            for (const auto& folder : { programFiles().getChildFile ("Orlvane Audio"),
                                        standardVst3(),
                                        programData.getChildFile ("Orlvane Audio\\Installed"),
                                        programData.getChildFile ("Orlvane Audio") })
                sharedFolders.emplace_back (folder, folder.isDirectory());

            for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                for (const auto* key : { "Software\\Orlvane Audio\\Installed", "Software\\Orlvane Audio" })
                    if (! dorva::platform::registryKeyExists (hive, key))
                        sharedKeys.emplace_back (hive, key);
        }

        void TearDown() override
        {
            for (const auto* i : touched)
            {
                const auto appFolder = appFolderOf (*i);

                for (const auto& program : { appFolder.getChildFile ("unins000.exe"), appFolder.getChildFile (i->name + ".exe") })
                    for (auto id : processesRunning (wide (program.getFullPathName())))
                        endProcess (id);

                for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                    dorva::platform::deleteRegistryKey (hive, receiptKeyOf (*i));

                appFolder.deleteRecursively();
                standardVst3().getChildFile (i->name + ".vst3").deleteFile();
                manifestOf (*i).deleteFile();

                // uninstallers that moved themselves out of their folder
                const auto moved = "unins-" + i->product + "-";

                for (const auto& file : juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, moved + "*.tmp"))
                    file.deleteFile();

                forgetDeletionsAtReboot (wide ("\\" + moved));
                forgetDeletionsAtReboot (wide (appFolder.getFullPathName()));
            }

            for (const auto& [folder, existed] : sharedFolders)
                if (! existed && folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                    folder.deleteFile();

            for (const auto& [hive, key] : sharedKeys)
                if (dorva::platform::registrySubkeyNames (hive, key, 16, 128).isEmpty())
                    dorva::platform::deleteRegistryKey (hive, key);

            work.deleteRecursively();
        }

        juce::File vendorFolder() const { return work.getChildFile ("Orlvane Audio Data"); }
        juce::File logOf (const Installer& i) const { return work.getChildFile (i.product + "-" + i.version + ".log"); }

        /** The installer copied into a stage folder and started from there, as the runner does. */
        std::wstring prepareInstall (const Installer& i, const juce::String& extraSwitches = {})
        {
            touched.push_back (&i);
            const auto stage = work.getChildFile ("stage");
            stage.createDirectory();
            const auto copy = stage.getChildFile ("setup-" + juce::String (touched.size()) + ".exe");
            EXPECT_TRUE (i.file.copyFileTo (copy)) << i.file.getFullPathName();

            auto commandLine = quoted (copy) + L" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /SP- /NOCLOSEAPPLICATIONS /NORESTARTAPPLICATIONS";
            commandLine += L" /LOG=" + quoted (logOf (i)) + L" /ORLVANEDIR=" + quoted (vendorFolder());
            return commandLine + wide (extraSwitches);
        }

        std::optional<unsigned long> install (const Installer& i, const juce::String& extraSwitches = {})
        {
            return runToEnd (prepareInstall (i, extraSwitches), wide (work.getChildFile ("stage").getFullPathName()));
        }

        std::wstring uninstallCommand (const Installer& i) const
        {
            return quoted (appFolderOf (i).getChildFile ("unins000.exe")) + L" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART";
        }

        /** The uninstaller from the receipt, in its own folder, as the runner runs it. */
        std::optional<unsigned long> uninstall (const Installer& i)
        {
            return runToEnd (uninstallCommand (i), wide (appFolderOf (i).getFullPathName()));
        }

        juce::File componentOf (const Installer& i, const juce::File& vst3Folder) const
        {
            return i.kind == "app" ? appFolderOf (i).getChildFile (i.name + ".exe") : vst3Folder.getChildFile (i.name + ".vst3");
        }

        juce::File presetOf (const Installer& i) const
        {
            return vendorFolder().getChildFile (i.name).getChildFile ("Presets\\Factory.preset");
        }

        /** The receipt the product left where its kind says, and no other. */
        juce::var receiptOf (const Installer& i)
        {
            const auto machine = registryReceipt (RegistryHive::localMachine, i);
            const auto user = registryReceipt (RegistryHive::currentUser, i);
            const auto manifest = manifestOf (i);

            EXPECT_EQ (machine.has_value(), i.receipt == "hklm");
            EXPECT_EQ (user.has_value(), i.receipt == "hkcu");
            EXPECT_EQ (manifest.existsAsFile(), i.receipt == "manifest");

            if (i.receipt == "hklm")
                return juce::JSON::parse (machine.value_or (""));

            if (i.receipt == "hkcu")
                return juce::JSON::parse (user.value_or (""));

            return juce::JSON::parse (manifest.loadFileAsString());
        }

        void expectInstalled (const Installer& i, const juce::File& vst3Folder)
        {
            const auto appFolder = appFolderOf (i);
            const auto uninstaller = appFolder.getChildFile ("unins000.exe");
            const auto component = componentOf (i, vst3Folder);

            EXPECT_TRUE (sameBytes (uninstaller, i.file)) << uninstaller.getFullPathName();
            EXPECT_TRUE (component.existsAsFile()) << component.getFullPathName();

            if (i.kind == "app")
                EXPECT_TRUE (sameBytes (component, i.file));
            else
                EXPECT_TRUE (component.loadFileAsString().contains ("version: " + i.version));

            EXPECT_TRUE (presetOf (i).existsAsFile());

            const auto receipt = receiptOf (i);
            EXPECT_EQ (receipt["product"].toString(), i.product);
            EXPECT_EQ (receipt["name"].toString(), i.name);
            EXPECT_EQ (receipt["version"].toString(), i.version);
            EXPECT_TRUE (std::regex_match (receipt["installed_at"].toString().toStdString(), std::regex ("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")))
                << receipt["installed_at"].toString();
            EXPECT_EQ (receipt["uninstall"].toString(), uninstaller.getFullPathName());

            auto* components = receipt["components"].getDynamicObject();
            ASSERT_NE (components, nullptr);
            EXPECT_EQ (components->getProperties().size(), 1);
            EXPECT_EQ (components->getProperty (i.kind == "app" ? "app" : "vst3").toString(), component.getFullPathName());

            EXPECT_TRUE (logOf (i).loadFileAsString().contains ("Exit code " + juce::String (i.exitCode))) << logOf (i).getFullPathName();
        }

        void expectGone (const Installer& i, const juce::File& vst3Folder)
        {
            EXPECT_FALSE (appFolderOf (i).exists()) << appFolderOf (i).getFullPathName();
            EXPECT_FALSE (componentOf (i, vst3Folder).exists());
            EXPECT_FALSE (vendorFolder().exists()) << "the data folder that the installer made";
            EXPECT_FALSE (manifestOf (i).exists());

            for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                EXPECT_FALSE (dorva::platform::registryKeyExists (hive, receiptKeyOf (i)));

            for (const auto& [folder, existed] : sharedFolders)
            {
                if (! existed)
                {
                    EXPECT_FALSE (folder.exists()) << folder.getFullPathName() << " was made by the installer and is empty";
                }
            }
        }
    };

    //==============================================================================
    TEST_F (SampleInstallerTest, EveryProductInstallsWithTheRunnersSwitchesAndItsUninstallerRemovesEverything)
    {
        for (const auto& i : installers())
        {
            if (i.kind == "manager" || i.uninstallHangs || i.uninstallDelayMs > 0)
                continue;

            SCOPED_TRACE (i.fileName.toStdString());
            EXPECT_EQ (install (i), (unsigned long) i.exitCode);
            ASSERT_NO_FATAL_FAILURE (expectInstalled (i, standardVst3()));

            EXPECT_EQ (uninstall (i), 0ul);
            expectGone (i, standardVst3());
        }
    }

    TEST_F (SampleInstallerTest, AnUpdateReplacesTheReceiptAndItsUninstallerRemovesWhatBothVersionsWrote)
    {
        const auto& older = installer ("aurora-reverb", "2.0.0");
        const auto& newer = installer ("aurora-reverb", "2.1.0");
        const auto ownFolder = work.getChildFile ("My Plug-ins");

        ASSERT_EQ (install (older, " /VST3DIR=\"" + ownFolder.getFullPathName() + "\""), 0ul);
        ASSERT_NO_FATAL_FAILURE (expectInstalled (older, ownFolder));
        EXPECT_FALSE (componentOf (older, standardVst3()).exists()) << "a given VST3 folder replaces the standard one";

        ASSERT_EQ (install (newer), 0ul);
        ASSERT_NO_FATAL_FAILURE (expectInstalled (newer, standardVst3()));
        EXPECT_TRUE (componentOf (older, ownFolder).existsAsFile());

        EXPECT_EQ (uninstall (newer), 0ul);
        expectGone (newer, standardVst3());
        EXPECT_FALSE (ownFolder.exists()) << "the plug-in of the first version and the folder made for it";
    }

    TEST_F (SampleInstallerTest, ArgumentsItDoesNotUnderstandStopItBeforeItWritesAnything)
    {
        const auto& i = installer ("ember-drive");
        const char* const cases[] = { " /BOGUS", " /VST3DIR=relative\\plug-ins", " /ORLVANEDIR=C:", " extra" };

        for (const auto* extra : cases)
        {
            SCOPED_TRACE (extra);
            EXPECT_EQ (install (i, extra), 2ul);
            EXPECT_FALSE (appFolderOf (i).exists());
            EXPECT_FALSE (registryReceipt (RegistryHive::localMachine, i).has_value());
            EXPECT_TRUE (logOf (i).loadFileAsString().contains ("Refused: "));
        }
    }

    TEST_F (SampleInstallerTest, ASecondSetupOfASingleInstanceProductIsRefusedWhileTheFirstRuns)
    {
        const auto& i = installer ("test-single-setup");
        ASSERT_TRUE (i.singleInstance);
        ChildProcess first;
        ASSERT_TRUE (first.start (prepareInstall (i), wide (work.getChildFile ("stage").getFullPathName())));

        const auto mutex = wide ("Global\\OrlvaneAudioSetup-" + i.product);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (! namedMutexExists (mutex) && first.isRunning() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (20);

        ASSERT_TRUE (first.isRunning()) << "the slow setup ended before the second one could start";
        EXPECT_EQ (runToEnd (prepareInstall (i), wide (work.getChildFile ("stage").getFullPathName())), 1618ul);
        EXPECT_EQ (first.waitForExit (60000), 0ul);
        ASSERT_NO_FATAL_FAILURE (expectInstalled (i, standardVst3()));
    }

    TEST_F (SampleInstallerTest, ADelayedUninstallerEndsAtOnceAndRemovesTheProductAfterwards)
    {
        const auto& i = installer ("test-slow-uninstall");
        ASSERT_GT (i.uninstallDelayMs, 0);
        ASSERT_EQ (install (i), 0ul);

        EXPECT_EQ (uninstall (i), 0ul);
        EXPECT_TRUE (registryReceipt (RegistryHive::localMachine, i).has_value()) << "still there when its process has ended";

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) i.uninstallDelayMs + 30000;

        while (appFolderOf (i).exists() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (100);

        expectGone (i, standardVst3());
    }

    TEST_F (SampleInstallerTest, AStuckUninstallerEndsAtOnceButTheProductStaysUntilItsWorkerIsKilled)
    {
        const auto& i = installer ("test-stuck-uninstall");
        ASSERT_TRUE (i.uninstallHangs);
        ASSERT_EQ (install (i), 0ul);

        EXPECT_EQ (uninstall (i), 0ul);
        const auto workers = processesRunning (wide (appFolderOf (i).getChildFile ("unins000.exe").getFullPathName()));
        EXPECT_EQ (workers.size(), 1u);

        juce::Thread::sleep (1000);
        EXPECT_TRUE (registryReceipt (RegistryHive::localMachine, i).has_value());
        EXPECT_TRUE (componentOf (i, standardVst3()).existsAsFile());

        for (auto id : workers)
            endProcess (id);
    }

    TEST_F (SampleInstallerTest, AnUninstallerThatCannotRemoveAFileFailsAndKeepsTheProductForAnotherTry)
    {
        const auto& i = installer ("vela-synth");
        ASSERT_EQ (install (i), 0ul);
        const auto plugin = componentOf (i, standardVst3());

        {
            ExclusiveFile inUse (wide (plugin.getFullPathName()));
            ASSERT_TRUE (inUse.isOpen());
            EXPECT_EQ (uninstall (i), 4ul);
            EXPECT_TRUE (registryReceipt (RegistryHive::localMachine, i).has_value());
            EXPECT_TRUE (appFolderOf (i).getChildFile ("unins000.exe").existsAsFile());
            EXPECT_TRUE (plugin.existsAsFile());
        }

        EXPECT_EQ (uninstall (i), 0ul);
        expectGone (i, standardVst3());
    }

    TEST_F (SampleInstallerTest, AnUninstallerWithoutItsDataChangesNothing)
    {
        const auto& i = installer ("tidal-delay");
        ASSERT_EQ (install (i), 0ul);
        ASSERT_TRUE (appFolderOf (i).getChildFile ("unins000.dat").deleteFile());

        EXPECT_EQ (uninstall (i), 4ul);
        EXPECT_TRUE (registryReceipt (RegistryHive::localMachine, i).has_value());
        EXPECT_TRUE (componentOf (i, standardVst3()).existsAsFile());
    }

    //==============================================================================
    class ManagerInstallerTest : public SampleInstallerTest
    {
    protected:
        const juce::String locationKey = "Software\\Orlvane Audio\\Manager";
        std::optional<juce::String> previousLocation;
        bool locationKeyExisted = false;
        juce::File folder;

        void SetUp() override
        {
            SampleInstallerTest::SetUp();
            locationKeyExisted = dorva::platform::registryKeyExists (RegistryHive::localMachine, locationKey);
            previousLocation = dorva::platform::readRegistryString (RegistryHive::localMachine, locationKey, "InstallDir", 65536);
            folder = work.getChildFile ("Orlvane Audio Manager");
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (program().replaceWithText ("the old program"));
        }

        void TearDown() override
        {
            if (previousLocation)
                dorva::platform::writeRegistryString (RegistryHive::localMachine, locationKey, "InstallDir", *previousLocation);
            else if (locationKeyExisted)
                dorva::platform::deleteRegistryValue (RegistryHive::localMachine, locationKey, "InstallDir");
            else
                dorva::platform::deleteRegistryKey (RegistryHive::localMachine, locationKey);

            SampleInstallerTest::TearDown();
        }

        juce::File program() const { return folder.getChildFile ("OrlvaneAudioManager.exe"); }

        const Installer& testManager()
        {
            for (const auto& i : installers())
                if (i.kind == "manager" && i.test)
                    return i;

            static const Installer none;
            ADD_FAILURE() << "no test build of the Manager's installer";
            return none;
        }

        std::wstring selfUpdateCommand (const Installer& i, const juce::String& extraSwitches = {})
        {
            const auto copy = work.getChildFile ("setup-0.exe");
            EXPECT_TRUE (i.file.copyFileTo (copy));
            return quoted (copy) + L" /SILENT /SUPPRESSMSGBOXES /NORESTART /SP- /CLOSEAPPLICATIONS /FROMMANAGER" + wide (extraSwitches);
        }
    };

    TEST_F (ManagerInstallerTest, ReplacesTheProgramInTheFolderItRecorded)
    {
        const auto& i = testManager();
        ASSERT_TRUE (dorva::platform::writeRegistryString (RegistryHive::localMachine, locationKey, "InstallDir", folder.getFullPathName()));

        EXPECT_EQ (runToEnd (selfUpdateCommand (i), wide (work.getFullPathName())), 0ul);
        EXPECT_TRUE (sameBytes (program(), i.payload));
        EXPECT_FALSE (folder.getChildFile ("OrlvaneAudioManager.exe.new").exists());
        EXPECT_EQ (dorva::platform::readRegistryString (RegistryHive::localMachine, locationKey, "InstallDir", 65536).value_or (""), folder.getFullPathName());
    }

    TEST_F (ManagerInstallerTest, WaitsUntilTheRunningProgramLetsGoOfItsFile)
    {
        const auto& i = testManager();
        ExclusiveFile running (wide (program().getFullPathName()));
        ASSERT_TRUE (running.isOpen());

        ChildProcess setup;
        ASSERT_TRUE (setup.start (selfUpdateCommand (i, " /NORESTARTAPPLICATIONS /DIR=\"" + folder.getFullPathName() + "\""), wide (work.getFullPathName())));
        EXPECT_FALSE (setup.waitForExit (1500).has_value());
        EXPECT_EQ (program().getSize(), (juce::int64) juce::String ("the old program").length()) << "still the old file";
        EXPECT_TRUE (folder.getChildFile ("OrlvaneAudioManager.exe.new").existsAsFile()) << "the new one waits beside it";

        running.close();
        EXPECT_EQ (setup.waitForExit (30000), 0ul);
        EXPECT_TRUE (sameBytes (program(), i.payload));
    }
} // namespace
} // namespace orlvane::sample::testing
