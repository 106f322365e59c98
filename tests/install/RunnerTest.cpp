// The real executable started as the elevated runner with crafted jobs, under Wine (where every
// process is elevated), with the sample installers in the prefix's real Program Files, VST3
// folder and registry. Every test takes back what it installed and the work folders it caused.

#include "RegistryValueGuard.h"
#include "TestSystem.h"

#include "BuildConfig.h"
#include "base/ProgramConstants.h"
#include "install/DownloadAnswer.h"
#include "install/FolderGuard.h"
#include "install/InstalledScan.h"
#include "install/InstallerRunner.h"
#include "install/JobFile.h"
#include "install/JobStatus.h"
#include "install/WorkFolder.h"
#include "platform/ChildProcess.h"
#include "platform/Environment.h"
#include "platform/FileIdentity.h"
#include "platform/FileOwner.h"
#include "platform/FolderHold.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"
#include "platform/SecuredFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <vector>

namespace dorva
{
namespace
{
    using platform::KnownFolder;
    using platform::RegistryHive;
    namespace sample = orlvane::sample::testing;

    struct Release
    {
        juce::String product, version, name, sha256, signature;
        juce::int64 size = 0;
        int keyId = 0;
        juce::File file;
    };

    const std::vector<Release>& releases()
    {
        static const auto list = []
        {
            std::vector<Release> result;
            const auto json = juce::JSON::parse (juce::File (ORLVANE_RUNNER_RELEASES_JSON).loadFileAsString());

            if (const auto* entries = json["releases"].getArray())
            {
                for (const auto& e : *entries)
                {
                    Release r;
                    r.product = e["product"].toString();
                    r.version = e["version"].toString();
                    r.name = e["name"].toString();
                    r.sha256 = e["sha256"].toString();
                    r.signature = e["signature"].toString();
                    r.size = (juce::int64) e["size"];
                    r.keyId = (int) e["signature_kid"];
                    // a host path; Wine sees the host's root as drive Z:
                    r.file = juce::File ("Z:" + e["file"].toString().replaceCharacter ('/', '\\'));
                    result.push_back (r);
                }
            }

            return result;
        }();

        return list;
    }

    const Release* findRelease (const juce::String& product, const juce::String& version)
    {
        for (const auto& r : releases())
            if (r.product == product && r.version == version)
                return &r;

        return nullptr;
    }

    juce::File programFiles()
    {
        return juce::File (platform::knownFolderPath (KnownFolder::programFiles));
    }

    juce::File standardVst3()
    {
        return programFiles().getChildFile ("Common Files").getChildFile ("VST3");
    }

    juce::File appFolderOf (const juce::String& name)
    {
        return programFiles().getChildFile ("Orlvane Audio").getChildFile (name);
    }

    juce::String receiptKeyOf (const juce::String& product)
    {
        return juce::String (receiptsKey) + "\\" + product;
    }

    bool hasMachineReceipt (const juce::String& product)
    {
        return platform::readRegistryString (RegistryHive::localMachine, receiptKeyOf (product), "receipt", maxReceiptBytes).has_value();
    }

    std::wstring wide (const juce::String& text)
    {
        return text.toWideCharPointer();
    }

    juce::String newWorkFolderName()
    {
        return juce::String (workFolderPrefix) + juce::Uuid().toString();
    }

    /** Wine lets go of a folder that was a process's working folder only a moment after the
        process ended. */
    void deleteFolder (const juce::File& folder)
    {
        for (int i = 0; i < 50 && folder.exists(); ++i)
            if (! folder.deleteRecursively())
                juce::Thread::sleep (100);

        EXPECT_FALSE (folder.exists()) << folder.getFullPathName();
    }

    /** Lines in one text, so that a failure shows them. */
    std::string joined (const juce::StringArray& lines)
    {
        return lines.joinIntoString ("\n").toStdString();
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
    {
        auto* o = new juce::DynamicObject();

        for (const auto& [name, value] : members)
            o->setProperty (name, value);

        return juce::var (o);
    }

    juce::var jobOf (const juce::Array<juce::var>& items, const juce::String& id = "1718000000000-1a2b")
    {
        return object ({ { "id", id }, { "items", items } });
    }

    /** The Manager's installer puts the program where HKLM says it was installed before: for
        the life of this object, a folder of the test's own. */
    class ManagerLocation
    {
    public:
        explicit ManagerLocation (const juce::File& f)
            : folder (f)
        {
            EXPECT_TRUE (folder.createDirectory());
            EXPECT_TRUE (platform::writeRegistryString (RegistryHive::localMachine, key, "InstallDir", folder.getFullPathName()));
        }

        juce::File program() const { return folder.getChildFile ("OrlvaneAudioManager.exe"); }

    private:
        static constexpr const char* key = "Software\\Orlvane Audio\\Manager";
        const test::RegistryValueGuard saved { RegistryHive::localMachine, key, "InstallDir" };
        juce::File folder;
    };

    /** A variable of this process's environment, set for the life of this object: what the
        unelevated user can do to the runner's environment before it starts. */
    class ScopedVariable
    {
    public:
        ScopedVariable (const juce::String& n, const juce::String& value)
            : name (n)
            , old (platform::environmentVariable (n))
        {
            EXPECT_EQ (_wputenv_s (name.toWideCharPointer(), value.toWideCharPointer()), 0) << name;
        }

        ~ScopedVariable()
        {
            // an empty value removes it
            _wputenv_s (name.toWideCharPointer(), old.value_or ("").toWideCharPointer());
        }

    private:
        juce::String name;
        std::optional<juce::String> old;
    };

    /** The text after "Environment NAME=" in a sample installer's log, or "<none>". */
    juce::String loggedVariable (const juce::File& log, const juce::String& name)
    {
        const auto marker = "Environment " + name + "=";

        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            if (line.contains (marker))
                return line.fromFirstOccurrenceOf (marker, false, false);

        return "<none>";
    }

    /** Wine keeps its own registry key. */
    bool underWine()
    {
        return platform::registryKeyExists (RegistryHive::localMachine, "Software\\Wine");
    }

    /** What one start of the runner left behind. */
    struct Outcome
    {
        int exitCode = -1000;
        juce::File work;
        std::optional<JobStatus> status;
        juce::StringArray log; ///< the texts of job.log, each line's time checked and taken off
    };

    //==============================================================================
    class RunnerTest : public ::testing::Test
    {
    protected:
        juce::File scratch;
        juce::StringArray workNames;
        juce::StringArray touchedNames, touchedProducts;
        std::vector<std::pair<juce::File, bool>> sharedFolders;
        std::vector<std::pair<RegistryHive, juce::String>> sharedKeys;
        juce::Array<juce::File> leftovers; ///< folders the test may cause outside its scratch folder
        static constexpr const char* runnerKey = "Software\\Orlvane Audio\\Runner";
        bool runnerKeyExisted = false;

        void SetUp() override
        {
            ASSERT_TRUE (juce::File (ORLVANE_MANAGER_EXE).existsAsFile()) << ORLVANE_MANAGER_EXE;
            scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("runner-test-" + juce::Uuid().toString());
            ASSERT_TRUE (scratch.createDirectory());

            const juce::File programData (platform::knownFolderPath (KnownFolder::programData));

            for (const auto& folder : { programFiles().getChildFile ("Orlvane Audio"),
                                        standardVst3(),
                                        programData.getChildFile ("Orlvane Audio\\Installed"),
                                        programData.getChildFile ("Orlvane Audio") })
                sharedFolders.emplace_back (folder, folder.isDirectory());

            // the runner's records of the folders it made and handed out
            runnerKeyExisted = platform::registryKeyExists (RegistryHive::localMachine, runnerKey);

            for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                for (const auto* key : { receiptsKey, "Software\\Orlvane Audio" })
                    if (! platform::registryKeyExists (hive, key))
                        sharedKeys.emplace_back (hive, key);
        }

        void TearDown() override
        {
            for (const auto& name : workNames)
            {
                const auto work = workDirectoryFor (name);

                // a self-update installer may still run from the stage folder
                for (const auto& copy : work.getChildFile (stageFolderName).findChildFiles (juce::File::findFiles, false))
                    for (auto id : sample::processesRunning (wide (copy.getFullPathName())))
                        sample::endProcess (id);

                deleteFolder (work);
            }

            for (int i = 0; i < touchedProducts.size(); ++i)
            {
                const auto& product = touchedProducts[i];
                const auto appFolder = appFolderOf (touchedNames[i]);

                for (auto id : sample::processesRunning (wide (appFolder.getChildFile ("unins000.exe").getFullPathName())))
                    sample::endProcess (id);

                for (auto hive : { RegistryHive::localMachine, RegistryHive::currentUser })
                    platform::deleteRegistryKey (hive, receiptKeyOf (product));

                // the runner's record of the folders it handed to the product's installers
                platform::deleteRegistryKey (RegistryHive::localMachine, juce::String (runnerKey) + "\\Folders\\" + product);

                appFolder.deleteRecursively();
                standardVst3().getChildFile (touchedNames[i] + ".vst3").deleteFile();

                const auto moved = "unins-" + product + "-";

                for (const auto& file : juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, moved + "*.tmp"))
                    file.deleteFile();

                sample::forgetDeletionsAtReboot (wide ("\\" + moved));
                sample::forgetDeletionsAtReboot (wide (appFolder.getFullPathName()));
            }

            for (const auto& folder : leftovers)
                if (folder.exists())
                    deleteFolder (folder);

            for (const auto& [folder, existed] : sharedFolders)
                if (! existed && folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                    folder.deleteFile();

            if (! runnerKeyExisted)
                platform::deleteRegistryKey (RegistryHive::localMachine, runnerKey);

            for (const auto& [hive, key] : sharedKeys)
                if (platform::registrySubkeyNames (hive, key, 16, 128).isEmpty())
                    platform::deleteRegistryKey (hive, key);

            deleteFolder (scratch);
        }

        /** A product the test may install: TearDown removes whatever of it is left. */
        void touches (const Release& r)
        {
            touchedProducts.add (r.product);
            touchedNames.add (r.name);
        }

        const Release& release (const juce::String& product, const juce::String& version)
        {
            if (const auto* r = findRelease (product, version))
                return *r;

            static const Release none;
            return none;
        }

        /** Skips the test when this build could not sign its releases. */
        bool haveSignedReleases()
        {
            return ! releases().empty();
        }

        juce::File vendorFolder() const { return scratch.getChildFile ("Orlvane Audio"); }

        /** The installer where the desktop program downloads it: in a folder of its own, under
            the name the program stores a product's installer by. */
        juce::File downloaded (const Release& r)
        {
            Task task;
            task.productCode = r.product;
            task.fileName = r.file.getFileName();
            const auto file = scratch.getChildFile ("Downloads").getChildFile (storedInstallerName (task));

            if (! file.existsAsFile())
            {
                file.getParentDirectory().createDirectory();
                EXPECT_TRUE (r.file.copyFileTo (file)) << r.file.getFullPathName();
            }

            return file;
        }

        /** An install item of a signed release, as the job queue writes it. */
        juce::var installItem (const Release& r, const juce::String& file = {})
        {
            return object ({ { "product", r.product },
                             { "file", file.isNotEmpty() ? file : downloaded (r).getFullPathName() },
                             { "sha256", r.sha256 },
                             { "size", r.size },
                             { "version", r.version },
                             { "signature", r.signature },
                             { "signature_kid", r.keyId },
                             { "orlvane_folder", vendorFolder().getFullPathName() },
                             { "vst3_folder", standardVst3().getFullPathName() },
                             { "standard_vst3", true },
                             { "uninstall", false },
                             { "dorva_update", r.product == juce::String (buildconfig::programCode) } });
        }

        juce::var uninstallItem (const juce::String& product, const juce::String& file)
        {
            return object ({ { "product", product }, { "file", file }, { "sha256", "" }, { "size", 0 }, { "standard_vst3", true }, { "uninstall", true }, { "dorva_update", false } });
        }

        juce::File writeJob (const juce::String& text)
        {
            const auto file = scratch.getChildFile ("job-" + juce::String (workNames.size()) + "-" + juce::Uuid().toString().substring (0, 8) + ".json");
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        juce::File writeJob (const juce::var& job)
        {
            return writeJob (juce::JSON::toString (job));
        }

        /** Starts the executable as the desktop program would (in runner form) and waits. */
        Outcome run (const juce::String& jobPath, juce::String name = {})
        {
            if (name.isEmpty())
                name = newWorkFolderName();

            workNames.add (name);

            Outcome outcome;
            outcome.work = workDirectoryFor (name);

            juce::ChildProcess runner;

            if (! runner.start (juce::StringArray { ORLVANE_MANAGER_EXE, "--run-installers", jobPath, "--workdir", name }, 0))
            {
                ADD_FAILURE() << "the runner did not start";
                return outcome;
            }

            if (! runner.waitForProcessToFinish (180000))
            {
                runner.kill();
                ADD_FAILURE() << "the runner did not end";
                return outcome;
            }

            outcome.exitCode = (int) runner.getExitCode();

            const auto statusFile = outcome.work.getChildFile (statusFileName);

            if (statusFile.existsAsFile())
                outcome.status = parseJobStatus (statusFile.loadFileAsString());

            const auto logText = outcome.work.getChildFile (jobLogFileName).loadFileAsString();
            EXPECT_FALSE (logText.replace ("\r\n", "").containsAnyOf ("\r\n")) << "CR LF line ends only";

            const std::regex line ("(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)) (.*)");

            for (const auto& text : juce::StringArray::fromLines (logText.trimEnd()))
            {
                std::smatch m;
                const auto s = text.toStdString();

                if (std::regex_match (s, m, line))
                    outcome.log.add (juce::String (m[3].str()));
                else if (text.isNotEmpty())
                    ADD_FAILURE() << "a job.log line without its time: " << text;
            }

            return outcome;
        }

        Outcome run (const juce::var& job)
        {
            return run (writeJob (job).getFullPathName());
        }
    };

    //==============================================================================
    TEST_F (RunnerTest, AJobThatBreaksARuleIsRefusedWithExitCode2BeforeAnythingIsCreated)
    {
        const auto item = object ({ { "product", "ember-drive" } });
        juce::Array<juce::var> tooMany;

        for (int i = 0; i < maxJobItems + 1; ++i)
            tooMany.add (item);

        const auto valid = juce::JSON::toString (jobOf ({ item }));
        auto oversized = valid.replaceFirstOccurrenceOf ("{", "{" + juce::String::repeatedString (" ", (int) maxJobFileBytes + 1 - valid.getNumBytesAsUTF8()));
        ASSERT_EQ ((juce::int64) oversized.getNumBytesAsUTF8(), maxJobFileBytes + 1);

        // a job file given by a relative path that does name a file
        const auto relative = juce::File::getCurrentWorkingDirectory().getChildFile ("runner-test-relative-" + juce::Uuid().toString() + ".json");
        ASSERT_TRUE (relative.replaceWithText (valid));

        struct Case
        {
            const char* what;
            juce::String jobPath;
            juce::String name;
        };

        const auto upper = newWorkFolderName().toUpperCase().replace ("ORLVANEAUDIOMANAGER-", workFolderPrefix);

        const std::vector<Case> cases {
            { "65 items", writeJob (jobOf (tooMany)).getFullPathName(), {} },
            { "one byte over 1 MiB", writeJob (oversized).getFullPathName(), {} },
            { "a relative job path", relative.getFileName(), {} },
            { "forward slashes in the job path", writeJob (valid).getFullPathName().replaceCharacter ('\\', '/'), {} },
            { "no such job file", scratch.getChildFile ("missing.json").getFullPathName(), {} },
            { "an upper-case digit in the work-folder name", writeJob (valid).getFullPathName(), upper },
            { "an id with an underscore", writeJob (jobOf ({ item }, "1718000000000_1a2b")).getFullPathName(), {} },
            { "an id of 41 characters", writeJob (jobOf ({ item }, juce::String::repeatedString ("a", 41))).getFullPathName(), {} },
            { "no id", writeJob (object ({ { "items", juce::Array<juce::var> { item } } })).getFullPathName(), {} },
            { "items that are no array", writeJob (object ({ { "id", "1" }, { "items", item } })).getFullPathName(), {} },
            { "no JSON", writeJob (juce::String ("{\"id\": \"1\", \"items\": [")).getFullPathName(), {} },
            { "an array instead of an object", writeJob (juce::String ("[{\"id\": \"1\", \"items\": []}]")).getFullPathName(), {} },
            // deeper than any job nests, and as deep as 1 MiB can nest: JUCE's parser would recurse
            // once per level and overflow the runner's stack
            { "an item nested past the limit", writeJob ("{\"id\": \"1\", \"items\": [{\"product\": \"ember-drive\", \"x\": " + juce::String::repeatedString ("[", 65) + juce::String::repeatedString ("]", 65) + "}]}").getFullPathName(), {} },
            { "items nested a million levels deep", writeJob ("{\"id\": \"1\", \"items\": [" + juce::String::repeatedString ("[", 1000000) + "]}").getFullPathName(), {} },
        };

        for (const auto& c : cases)
        {
            const auto outcome = run (c.jobPath, c.name);
            EXPECT_EQ (outcome.exitCode, 2) << c.what;
            EXPECT_FALSE (outcome.work.exists()) << c.what << ": " << outcome.work.getFullPathName();

            if (c.name.isNotEmpty())
            {
                EXPECT_FALSE (workDirectoryFor (c.name.toLowerCase()).exists()) << c.what;
            }
        }

        relative.deleteFile();
    }

    TEST_F (RunnerTest, SixtyFourItemsInExactlyOneMebibyteAreAccepted)
    {
        juce::Array<juce::var> items;

        for (int i = 0; i < maxJobItems; ++i)
            items.add (object ({ { "product", "Not-A-Code" } }));

        const auto text = juce::JSON::toString (jobOf (items));
        const auto padded = text.replaceFirstOccurrenceOf ("{", "{" + juce::String::repeatedString (" ", (int) maxJobFileBytes - text.getNumBytesAsUTF8()));
        ASSERT_EQ ((juce::int64) padded.getNumBytesAsUTF8(), maxJobFileBytes);

        const auto outcome = run (writeJob (padded).getFullPathName());
        EXPECT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->current, maxJobItems);
        EXPECT_EQ (outcome.status->codes, std::vector<int> ((size_t) maxJobItems, -1));
        EXPECT_EQ (outcome.status->error, "");
        ASSERT_EQ (outcome.log.size(), maxJobItems);
        EXPECT_EQ (outcome.log[0], "item 0 refused: bad_product");
        EXPECT_EQ (outcome.log[63], "item 63 refused: bad_product");
        EXPECT_FALSE (outcome.work.getChildFile (stageFolderName).exists()) << "the empty stage folder goes";

        const auto descriptor = platform::securityDescriptorText (outcome.work.getFullPathName()).value_or ("");
        EXPECT_TRUE (descriptor.contains ("(A;OICI;FA;;;SY)")) << descriptor;
        EXPECT_FALSE (descriptor.contains (";;;WD)")) << "made with its descriptor: " << descriptor;
    }

    TEST_F (RunnerTest, AWorkFolderThatExistsAlreadyRefusesTheWholeJob)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        touches (ember);

        const auto name = newWorkFolderName();
        const auto planted = workDirectoryFor (name);
        ASSERT_TRUE (planted.createDirectory());
        ASSERT_TRUE (planted.getChildFile (statusFileName).replaceWithText ("{\"current\": 1, \"codes\": [0], \"error\": \"\"}"));

        const auto outcome = run (writeJob (jobOf ({ installItem (ember) })).getFullPathName(), name);
        EXPECT_EQ (outcome.exitCode, 2);
        EXPECT_EQ (planted.getChildFile (statusFileName).loadFileAsString(), "{\"current\": 1, \"codes\": [0], \"error\": \"\"}") << "left as it was";
        EXPECT_FALSE (planted.getChildFile (jobLogFileName).exists());
        EXPECT_FALSE (planted.getChildFile (stageFolderName).exists());
        EXPECT_FALSE (hasMachineReceipt (ember.product)) << "nothing was installed";
    }

    TEST_F (RunnerTest, EveryItemIsCheckedAgainAndARefusedItemCostsOnlyItself)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        const auto& vela = release ("vela-synth", "1.0.0");
        const auto& restart = release ("test-restart-needed", "1.0.0");
        const auto& oldManager = release ("orlvane-audio-manager", "1.0.0.4");

        for (const auto* r : { &ember, &vela, &restart })
        {
            ASSERT_TRUE (r->file.existsAsFile()) << r->product;
            touches (*r);
        }

        const auto emberFile = downloaded (ember);

        // the same size as Ember Drive's installer, one byte changed after the check
        const auto tampered = scratch.getChildFile ("Tampered").getChildFile (emberFile.getFileName());
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (emberFile.loadFileAsData (bytes));
            static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x5a;
            ASSERT_TRUE (tampered.getParentDirectory().createDirectory());
            ASSERT_TRUE (tampered.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        // an installer reached through links (made with the build tree) and through a short name
        const auto links = juce::File (ORLVANE_RUNNER_LINKS_DIR).getChildFile ("runner-test");
        ASSERT_TRUE (emberFile.copyFileTo (links.getChildFile ("real").getChildFile ("setup.exe")));
        const auto longName = scratch.getChildFile ("A Folder With A Long Name").getChildFile ("Ember Drive Setup.exe");
        ASSERT_TRUE (longName.getParentDirectory().createDirectory());
        ASSERT_TRUE (emberFile.copyFileTo (longName));
        const auto shortPath = platform::shortPathOf (longName.getFullPathName()).value_or ("");
        ASSERT_NE (shortPath, "") << "Wine gives every long name a short one";
        ASSERT_NE (shortPath, longName.getFullPathName());

        // a planted machine receipt whose uninstaller lies outside the vendor's program folders
        const auto foreign = scratch.getChildFile ("Test Restart Needed").getChildFile ("unins000.exe");
        ASSERT_TRUE (foreign.getParentDirectory().createDirectory());
        ASSERT_TRUE (restart.file.copyFileTo (foreign));
        ASSERT_TRUE (platform::writeRegistryString (RegistryHive::localMachine, receiptKeyOf (restart.product), "receipt", juce::JSON::toString (object ({ { "product", restart.product }, { "name", restart.name }, { "version", restart.version }, { "uninstall", foreign.getFullPathName() } }), true)));

        // another installer in its place (the sample products' installers share one size)
        const auto& update = release ("orlvane-audio-manager", "1.0.0.9");
        auto swapped = installItem (ember, downloaded (update).getFullPathName());
        auto wrongHash = installItem (ember);
        wrongHash.getDynamicObject()->setProperty ("sha256", vela.sha256);
        auto badSignature = installItem (ember);
        badSignature.getDynamicObject()->setProperty ("signature", vela.signature);
        auto noVst3Folder = installItem (vela);
        noVst3Folder.getDynamicObject()->setProperty ("standard_vst3", false);
        noVst3Folder.getDynamicObject()->setProperty ("vst3_folder", "");

        // an empty installer whose item gives size 0 and the hash of nothing: the copy step
        // refuses it, not only a later check
        const auto empty = scratch.getChildFile ("Empty").getChildFile (emberFile.getFileName());
        ASSERT_TRUE (empty.getParentDirectory().createDirectory());
        ASSERT_TRUE (empty.create());
        auto emptyWithSize0 = installItem (ember, empty.getFullPathName());
        emptyWithSize0.getDynamicObject()->setProperty ("size", 0);
        emptyWithSize0.getDynamicObject()->setProperty ("sha256", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

        const juce::Array<juce::var> items {
            object ({ { "product", "Ember_Drive" } }),
            swapped,
            installItem (ember, tampered.getFullPathName()),
            wrongHash,
            badSignature,
            installItem (ember, links.getChildFile ("linked-setup.exe").getFullPathName()),
            installItem (ember, links.getChildFile ("linked-folder").getChildFile ("setup.exe").getFullPathName()),
            installItem (ember, shortPath),
            emptyWithSize0,
            installItem (oldManager),
            uninstallItem (ember.product, emberFile.getFullPathName()),
            noVst3Folder,
            uninstallItem (restart.product, foreign.getFullPathName()),
        };

        const auto outcome = run (jobOf (items));
        EXPECT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->current, items.size());
        EXPECT_EQ (outcome.status->codes, std::vector<int> ((size_t) items.size(), -1));

        const juce::StringArray expected {
            "item 0 refused: bad_product",
            "ember-drive: the installer could not be copied",
            "ember-drive: checksum of the copy does not match",
            "ember-drive: checksum of the copy does not match",
            "ember-drive: release signature missing or invalid",
            "ember-drive: the installer could not be copied",
            "ember-drive: the installer could not be copied",
            "ember-drive: the installer could not be copied",
            "ember-drive: the installer could not be copied",
            "orlvane-audio-manager: the offered Manager version is not newer than the running one",
            "ember-drive: uninstaller refused (path)",
            "item 11 refused: bad_folder",
            "test-restart-needed: uninstaller refused (path)",
        };
        EXPECT_EQ (joined (outcome.log), joined (expected));

        // nothing ran: no product was installed, and the planted uninstaller is untouched
        for (const auto* r : { &ember, &vela })
        {
            EXPECT_FALSE (hasMachineReceipt (r->product)) << r->product;
            EXPECT_FALSE (standardVst3().getChildFile (r->name + ".vst3").exists()) << r->product;
        }

        EXPECT_TRUE (foreign.existsAsFile());
        EXPECT_FALSE (vendorFolder().exists()) << "no installer wrote data";
        EXPECT_FALSE (outcome.work.getChildFile (stageFolderName).exists()) << "every copy is gone, and the stage folder with them";
    }

    TEST_F (RunnerTest, TheInstallersFoldersMayNotLieInTheSystemsFoldersNorBeReachedThroughLinks)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        const auto& vela = release ("vela-synth", "1.0.0");
        touches (ember);
        touches (vela);

        const juce::File windows (platform::knownFolderPath (KnownFolder::windows));
        const juce::File programFilesX86 (platform::knownFolderPath (KnownFolder::programFilesX86));
        ASSERT_TRUE (windows.isDirectory());
        ASSERT_TRUE (programFilesX86.isDirectory());

        // a folder whose existing part is reached through a link (made with the build tree), and
        // one through a short name
        const auto linked = juce::File (ORLVANE_RUNNER_LINKS_DIR).getChildFile ("runner-test").getChildFile ("linked-folder").getChildFile ("Orlvane Audio");
        const auto longName = scratch.getChildFile ("A Folder With A Long Name");
        ASSERT_TRUE (longName.createDirectory());
        const auto shortName = platform::shortPathOf (longName.getFullPathName()).value_or ("");
        ASSERT_NE (shortName, "") << "Wine gives every long name a short one";
        ASSERT_NE (shortName, longName.getFullPathName());

        // the user's choice on another drive: the host's /tmp is Z:\tmp in the prefix
        const auto otherDrive = juce::File ("Z:\\tmp").getChildFile ("runner-test-" + juce::Uuid().toString());
        ASSERT_TRUE (otherDrive.createDirectory());
        ASSERT_TRUE (isCanonicalPath (otherDrive.getFullPathName())) << otherDrive.getFullPathName();

        // shared by all users, or another user's: refused however they are spelt
        const juce::File programData (platform::knownFolderPath (KnownFolder::programData));
        const juce::File profiles (platform::knownFolderPath (KnownFolder::userProfiles));
        const auto underPublic = juce::File (platform::knownFolderPath (KnownFolder::publicProfile)).getChildFile ("OrlData");
        const auto otherUser = profiles.getChildFile ("runner-test-other-user").getChildFile ("Orlvane Audio");
        const auto commonStartup = programData.getChildFile ("Microsoft\\Windows\\Start Menu\\Programs\\StartUp\\Orlvane");

        const auto underWindows = windows.getChildFile ("Orlvane Audio");
        const auto underSystem = windows.getChildFile ("System32").getChildFile ("Orlvane");
        const auto otherVendor = programFiles().getChildFile ("Other Vendor").getChildFile ("VST3");
        const auto underX86 = programFilesX86.getChildFile ("Orlvane Data");
        const auto inProgramFiles = programFiles().getChildFile (ember.name); // the data of a vendor folder that is Program Files

        const juce::Array<juce::File> mustStayAway { underWindows, underSystem, otherVendor.getParentDirectory(), underX86, inProgramFiles, linked, longName.getChildFile ("VST3"), underPublic, otherUser.getParentDirectory(), commonStartup };
        leftovers.addArray (mustStayAway);
        leftovers.add (otherDrive);

        const auto withFolders = [&] (const Release& r, const juce::String& vendor, const juce::String& vst3)
        {
            auto item = installItem (r);
            item.getDynamicObject()->setProperty ("orlvane_folder", vendor);

            if (vst3.isNotEmpty())
            {
                item.getDynamicObject()->setProperty ("standard_vst3", false);
                item.getDynamicObject()->setProperty ("vst3_folder", vst3);
            }

            return item;
        };

        const auto own = vendorFolder().getFullPathName();
        const auto ownVst3 = scratch.getChildFile ("My VST3");
        const juce::Array<juce::var> items {
            withFolders (ember, underWindows.getFullPathName(), {}),
            withFolders (ember, underSystem.getFullPathName(), {}),
            withFolders (ember, own, otherVendor.getFullPathName()),
            withFolders (ember, underX86.getFullPathName(), {}),
            withFolders (ember, programFiles().getFullPathName(), {}),
            withFolders (ember, linked.getFullPathName(), {}),
            withFolders (ember, own, shortName + "\\VST3"),
            withFolders (ember, "C:\\", {}),
            withFolders (ember, underPublic.getFullPathName(), {}),
            withFolders (ember, otherUser.getFullPathName(), {}),
            withFolders (ember, commonStartup.getFullPathName(), {}),
            withFolders (ember, own, programData.getChildFile ("Orlvane VST3").getFullPathName()),
            withFolders (vela, otherDrive.getChildFile ("Orlvane Audio").getFullPathName(), ownVst3.getFullPathName()),
        };

        const auto outcome = run (jobOf (items));
        EXPECT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0 }));

        const juce::StringArray expected {
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (vst3_folder)",
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (vst3_folder)",
            "item 7 refused: bad_folder", // a drive root never passes the spelling rules
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (orlvane_folder)",
            "ember-drive: folder refused (vst3_folder)",
            "vela-synth: installer exit code 0",
        };
        EXPECT_EQ (joined (outcome.log), joined (expected));

        EXPECT_FALSE (hasMachineReceipt (ember.product)) << "no Ember Drive installer ran";

        for (const auto& folder : mustStayAway)
            EXPECT_FALSE (folder.exists()) << folder.getFullPathName();

        EXPECT_TRUE (otherDrive.getChildFile ("Orlvane Audio").getChildFile (vela.name).getChildFile ("Presets").isDirectory()) << "the vendor folder on another drive was used";
        EXPECT_TRUE (ownVst3.getChildFile (vela.name + ".vst3").existsAsFile());
    }

    TEST_F (RunnerTest, InstallersAndUninstallersGetTheSystemsEnvironmentNotTheUsers)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        touches (ember);

        // the runner's own environment, as the unelevated user left it: a TEMP the user can
        // write, a PATH that finds the user's programs first, and a variable of the user's own
        const auto hostileTemp = scratch.getChildFile ("Hostile Temp");
        const auto hostileBin = scratch.getChildFile ("Hostile Bin");
        ASSERT_TRUE (hostileTemp.createDirectory());
        ASSERT_TRUE (hostileBin.createDirectory());
        const auto oldPath = platform::environmentVariable ("PATH").value_or ("");

        Outcome installed, removed;
        {
            const ScopedVariable temp ("TEMP", hostileTemp.getFullPathName());
            const ScopedVariable tmp ("TMP", hostileTemp.getFullPathName());
            const ScopedVariable path ("PATH", hostileBin.getFullPathName() + ";" + oldPath);
            const ScopedVariable planted ("ORLVANE_PLANTED", "by the user");

            installed = run (jobOf ({ installItem (ember) }));
            removed = run (jobOf ({ uninstallItem (ember.product, "") }));
        }

        ASSERT_TRUE (installed.status.has_value());
        ASSERT_EQ (installed.status->codes, (std::vector<int> { 0 }));
        ASSERT_TRUE (removed.status.has_value());
        EXPECT_EQ (removed.status->codes, (std::vector<int> { 0 }));

        const juce::File windows (platform::knownFolderPath (KnownFolder::windows));
        const juce::File system (platform::knownFolderPath (KnownFolder::system));
        const auto expectedPath = juce::StringArray { system.getFullPathName(), windows.getFullPathName(), system.getChildFile ("Wbem").getFullPathName(), system.getChildFile ("WindowsPowerShell\\v1.0").getFullPathName() }.joinIntoString (";");
        const auto ownTemp = installed.work.getChildFile (tempFolderName);
        const auto log = installed.work.getChildFile (installerLogName (ember.product, 0));
        ASSERT_TRUE (log.existsAsFile());

        EXPECT_EQ (loggedVariable (log, "TEMP"), ownTemp.getFullPathName());
        EXPECT_EQ (loggedVariable (log, "TMP"), ownTemp.getFullPathName());
        EXPECT_EQ (loggedVariable (log, "PATH"), expectedPath);
        EXPECT_FALSE (log.loadFileAsString().contains ("ORLVANE_PLANTED")) << "none of the user's variables";
        EXPECT_TRUE (log.loadFileAsString().contains (" SystemRoot")) << "the system's variables";

        // the uninstaller moved itself into its TEMP: the one of its own job, not the user's
        EXPECT_EQ (removed.work.getChildFile (tempFolderName).findChildFiles (juce::File::findFiles, false, "unins-" + ember.product + "-*.tmp").size(), 1);
        EXPECT_EQ (hostileTemp.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

        // made with the stage folder's descriptor (what Wine keeps of it: see
        // TheFoldersGetTheirDescriptorsAndNoAccessForEveryone), and left with the work folder
        const auto descriptor = platform::securityDescriptorText (ownTemp.getFullPathName()).value_or ("");
        EXPECT_TRUE (descriptor.contains ("(A;OICI;FA;;;SY)")) << descriptor;
        EXPECT_FALSE (descriptor.contains (";;;WD)")) << "made with its descriptor: " << descriptor;
    }

    TEST_F (RunnerTest, InstallsRunInItemOrderWithTheirExitCodesAndUninstallsComeFromTheReceipts)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        const auto& restart = release ("test-restart-needed", "1.0.0");
        const auto& vela = release ("vela-synth", "1.0.0");

        for (const auto* r : { &ember, &restart, &vela })
            touches (*r);

        const auto ownVst3 = scratch.getChildFile ("My VST3");
        auto withOwnFolder = installItem (vela);
        withOwnFolder.getDynamicObject()->setProperty ("standard_vst3", false);
        withOwnFolder.getDynamicObject()->setProperty ("vst3_folder", ownVst3.getFullPathName());

        const auto installed = run (jobOf ({ object ({ { "product", "-bad-" }, { "uninstall", true }, { "dorva_update", true } }),
                                             installItem (ember),
                                             installItem (restart),
                                             withOwnFolder }));
        EXPECT_EQ (installed.exitCode, 0);
        ASSERT_TRUE (installed.status.has_value());
        EXPECT_EQ (installed.status->current, 4);
        EXPECT_EQ (installed.status->codes, (std::vector<int> { -1, 0, 3010, 0 }));
        EXPECT_EQ (joined (installed.log), joined ({ "item 0 refused: bad_uninstaller", "ember-drive: installer exit code 0", "test-restart-needed: installer exit code 3010", "vela-synth: installer exit code 0" }));

        EXPECT_TRUE (hasMachineReceipt (ember.product));
        EXPECT_TRUE (hasMachineReceipt (restart.product));
        EXPECT_TRUE (standardVst3().getChildFile ("Ember Drive.vst3").existsAsFile());
        EXPECT_TRUE (ownVst3.getChildFile ("Vela.vst3").existsAsFile()) << "the installer was given the VST3 folder";
        EXPECT_FALSE (standardVst3().getChildFile ("Vela.vst3").exists());
        EXPECT_TRUE (vendorFolder().getChildFile ("Ember Drive").isDirectory()) << "the installer was given the vendor folder";

        // each product installer's own log, in the work folder
        for (const auto& [product, index] : { std::pair<juce::String, int> { ember.product, 1 }, { restart.product, 2 }, { vela.product, 3 } })
            EXPECT_TRUE (installed.work.getChildFile (installerLogName (product, index)).existsAsFile()) << product;

        EXPECT_FALSE (installed.work.getChildFile (stageFolderName).exists());

        // the uninstallers named by the receipts run, whatever file the items name
        const auto removed = run (jobOf ({ uninstallItem (ember.product, "C:\\Windows\\System32\\cmd.exe"),
                                           uninstallItem (restart.product, ""),
                                           uninstallItem (vela.product, downloaded (ember).getFullPathName()) }));
        EXPECT_EQ (removed.exitCode, 0);
        ASSERT_TRUE (removed.status.has_value());
        EXPECT_EQ (removed.status->codes, (std::vector<int> { 0, 0, 0 }));
        EXPECT_EQ (joined (removed.log), joined ({ "ember-drive: uninstaller exit code 0", "test-restart-needed: uninstaller exit code 0", "vela-synth: uninstaller exit code 0" }));

        for (const auto* r : { &ember, &restart, &vela })
        {
            EXPECT_FALSE (hasMachineReceipt (r->product)) << r->product;
            EXPECT_FALSE (appFolderOf (r->name).exists()) << r->product;
        }

        EXPECT_FALSE (standardVst3().getChildFile ("Ember Drive.vst3").exists());
        EXPECT_FALSE (ownVst3.getChildFile ("Vela.vst3").exists());
    }

    TEST_F (RunnerTest, TheStatusNamesTheItemBeingHandledAndIsAlwaysWhole)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        // an installer that takes 3 s, after an item that is refused at once
        const auto& slow = release ("test-single-setup", "1.0.0");
        touches (slow);

        const auto name = newWorkFolderName();
        workNames.add (name);
        const auto statusFile = workDirectoryFor (name).getChildFile (statusFileName);

        juce::ChildProcess runner;
        ASSERT_TRUE (runner.start (juce::StringArray { ORLVANE_MANAGER_EXE, "--run-installers", writeJob (jobOf ({ object ({ { "product", "" } }), installItem (slow) })).getFullPathName(), "--workdir", name },
                                   0));

        // read as the desktop program does while the runner works
        std::vector<juce::String> seen;
        int unreadable = 0;

        for (int i = 0; i < 1200 && runner.isRunning(); ++i)
        {
            if (statusFile.existsAsFile())
            {
                const auto text = statusFile.loadFileAsString();

                if (! parseJobStatus (text).has_value())
                    ++unreadable;
                else if (seen.empty() || seen.back() != text)
                    seen.push_back (text);
            }

            juce::Thread::sleep (25);
        }

        ASSERT_TRUE (runner.waitForProcessToFinish (60000));
        EXPECT_EQ (runner.getExitCode(), 0u);
        seen.push_back (statusFile.loadFileAsString());

        const std::vector<juce::String> states { "{\"current\": 0, \"codes\": [], \"error\": \"\"}",
                                                 "{\"current\": 1, \"codes\": [-1], \"error\": \"\"}",
                                                 "{\"current\": 2, \"codes\": [-1, 0], \"error\": \"\"}" };
        size_t next = 0;

        for (const auto& text : seen)
        {
            while (next < states.size() && states[next] != text)
                ++next;

            EXPECT_LT (next, states.size()) << "an unexpected or out-of-order status: " << text;
        }

        EXPECT_NE (std::find (seen.begin(), seen.end(), states[1]), seen.end()) << "the slow installer's item was shown while it ran";
        EXPECT_EQ (seen.back(), states[2]);
        EXPECT_EQ (unreadable, 0) << "every read saw a whole status file";
    }

    TEST_F (RunnerTest, TheProgramsOwnInstallerIsStartedAndNotWaitedFor)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const ManagerLocation location (scratch.getChildFile ("Orlvane Audio Manager"));

        const auto& update = release ("orlvane-audio-manager", "1.0.0.9");
        const auto outcome = run (jobOf ({ installItem (update) }));
        EXPECT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { 0 }));
        EXPECT_EQ (joined (outcome.log), joined ({ "orlvane-audio-manager: the Dorva's installer started" }));

        // it runs on its own from the stage copy; wait for it to finish its work
        const auto copy = outcome.work.getChildFile (stageFolderName).getChildFile (stageCopyName (0));
        const auto program = location.program();

        for (int i = 0; i < 300 && ! sample::processesRunning (wide (copy.getFullPathName())).empty(); ++i)
            juce::Thread::sleep (100);

        EXPECT_TRUE (sample::processesRunning (wide (copy.getFullPathName())).empty()) << "the installer ended";
        EXPECT_TRUE (program.existsAsFile()) << "the installer put the program in place";
        EXPECT_FALSE (outcome.work.getChildFile (installerLogName (update.product, 0)).exists()) << "no log switch for the program's own installer";
    }

    TEST_F (RunnerTest, TheProgramsOwnInstallerRunsOnlyAsItsUpdateAndAProductsNeverDoes)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const ManagerLocation location (scratch.getChildFile ("Orlvane Audio Manager"));
        const auto& ember = release ("ember-drive", "1.4.2");
        const auto& oldManager = release ("orlvane-audio-manager", "1.0.0.4");
        const auto& newManager = release ("orlvane-audio-manager", "1.0.0.9");
        touches (ember);

        // each one signed and newer than the running program, but in the other role: a product's
        // installer would close this program, the program's own older one would take it back
        auto emberAsUpdate = installItem (ember);
        emberAsUpdate.getDynamicObject()->setProperty ("dorva_update", true);
        auto oldAsProduct = installItem (oldManager);
        oldAsProduct.getDynamicObject()->setProperty ("dorva_update", false);
        auto newAsProduct = installItem (newManager);
        newAsProduct.getDynamicObject()->setProperty ("dorva_update", false);

        const auto outcome = run (jobOf ({ emberAsUpdate, oldAsProduct, newAsProduct, uninstallItem (buildconfig::programCode, "") }));
        EXPECT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { -1, -1, -1, -1 }));
        EXPECT_EQ (joined (outcome.log), joined ({ "item 0 refused: bad_product", "item 1 refused: bad_product", "item 2 refused: bad_product", "item 3 refused: bad_product" }));

        // nothing started: give a wrongly started installer time to show itself
        juce::Thread::sleep (1000);
        EXPECT_FALSE (location.program().exists()) << "the program's installer did not run";
        EXPECT_FALSE (hasMachineReceipt (ember.product)) << "Ember Drive's installer did not run";
        EXPECT_FALSE (standardVst3().getChildFile (ember.name + ".vst3").exists());
    }

    TEST_F (RunnerTest, AProductIsNeverTakenBackBelowTheVersionItsMachineReceiptGives)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& newer = release ("aurora-reverb", "2.1.0");
        const auto& older = release ("aurora-reverb", "2.0.0");
        const auto& vela = release ("vela-synth", "1.0.0");
        touches (newer);
        touches (vela);

        const auto first = run (jobOf ({ installItem (newer) }));
        ASSERT_TRUE (first.status.has_value());
        ASSERT_EQ (first.status->codes, (std::vector<int> { 0 }));
        ASSERT_TRUE (hasMachineReceipt (newer.product));

        // what the user can write does not count: an HKCU receipt claiming a newer Vela
        ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, receiptKeyOf (vela.product), "receipt", juce::JSON::toString (object ({ { "product", vela.product }, { "name", vela.name }, { "version", "9.0.0" } }), true)));

        const auto second = run (jobOf ({ installItem (older), installItem (newer), installItem (vela) }));
        EXPECT_EQ (second.exitCode, 0);
        ASSERT_TRUE (second.status.has_value());
        EXPECT_EQ (second.status->codes, (std::vector<int> { -1, 0, 0 }));
        EXPECT_EQ (joined (second.log), joined ({ "aurora-reverb: the offered version is older than the installed one", "aurora-reverb: installer exit code 0", "vela-synth: installer exit code 0" }));
        EXPECT_FALSE (second.work.getChildFile (installerLogName (older.product, 0)).exists()) << "the older installer did not run";

        const auto receipt = platform::readRegistryString (RegistryHive::localMachine, receiptKeyOf (newer.product), "receipt", maxReceiptBytes).value_or ("");
        EXPECT_EQ (parseInstalledRecord (receipt, {}, InstalledSource::machineReceipt).version, "2.1.0") << receipt;
    }
    TEST_F (RunnerTest, AnUninstallEarlierInTheJobDoesNotLowerTheFloor)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& newer = release ("aurora-reverb", "2.1.0");
        const auto& older = release ("aurora-reverb", "2.0.0");
        touches (newer);

        // the program never writes such a job; one rewritten while the consent prompt shows can
        const auto outcome = run (jobOf ({ installItem (newer), uninstallItem (newer.product, ""), installItem (older) }));
        EXPECT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { 0, 0, -1 }));
        EXPECT_EQ (joined (outcome.log), joined ({ "aurora-reverb: installer exit code 0", "aurora-reverb: uninstaller exit code 0", "aurora-reverb: the offered version is older than the installed one" }));
        EXPECT_FALSE (outcome.work.getChildFile (installerLogName (older.product, 2)).exists()) << "the older installer did not run";
        EXPECT_FALSE (hasMachineReceipt (older.product));
    }

    TEST_F (RunnerTest, AnUninstallerThatTheReceiptNamesThroughAShortNameIsRefused)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        touches (ember);

        const auto installed = run (jobOf ({ installItem (ember) }));
        ASSERT_TRUE (installed.status.has_value());
        ASSERT_EQ (installed.status->codes, (std::vector<int> { 0 }));

        // the real uninstaller below the vendor's program folder, its own folder by its 8.3 name
        const auto appFolder = appFolderOf (ember.name);
        const auto shortFolder = platform::shortPathOf (appFolder.getFullPathName()).value_or ("");
        ASSERT_TRUE (shortFolder.contains ("~")) << "Wine gives every long name a short one: " << shortFolder;
        const auto uninstaller = appFolder.getParentDirectory().getFullPathName() + "\\" + shortFolder.fromLastOccurrenceOf ("\\", false, false) + "\\unins000.exe";
        ASSERT_TRUE (juce::File (uninstaller).existsAsFile()) << uninstaller;

        const auto key = receiptKeyOf (ember.product);
        auto receipt = juce::JSON::parse (platform::readRegistryString (RegistryHive::localMachine, key, "receipt", maxReceiptBytes).value_or (""));
        ASSERT_TRUE (receipt.isObject());
        receipt.getDynamicObject()->setProperty ("uninstall", uninstaller);
        ASSERT_TRUE (platform::writeRegistryString (RegistryHive::localMachine, key, "receipt", juce::JSON::toString (receipt, true)));
        ASSERT_EQ (machineReceiptUninstaller (ember.product), uninstaller) << "the receipt itself is valid";

        const auto removed = run (jobOf ({ uninstallItem (ember.product, "") }));
        ASSERT_TRUE (removed.status.has_value());
        EXPECT_EQ (removed.status->codes, (std::vector<int> { -1 }));
        EXPECT_EQ (joined (removed.log), joined ({ "ember-drive: uninstaller refused (path)" }));
        EXPECT_TRUE (hasMachineReceipt (ember.product)) << "the uninstaller did not run";
        EXPECT_TRUE (appFolder.getChildFile ("unins000.exe").existsAsFile());
    }

    TEST_F (RunnerTest, TheFoldersOnTheWayCannotBeSwappedWhileTheInstallerRuns)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        // an installer that takes 3 s; its vendor folder below a folder the user owns
        const auto& slow = release ("test-single-setup", "1.0.0");
        touches (slow);
        const auto parent = scratch.getChildFile ("Swap");
        const auto moved = scratch.getChildFile ("Swapped");
        auto item = installItem (slow);
        item.getDynamicObject()->setProperty ("orlvane_folder", parent.getChildFile ("Orlvane Audio").getFullPathName());
        ASSERT_TRUE (parent.createDirectory());

        const auto name = newWorkFolderName();
        workNames.add (name);
        const auto installerCopy = workDirectoryFor (name).getChildFile (stageFolderName).getChildFile (stageCopyName (0));
        const auto installerRuns = [&]
        { return ! sample::processesRunning (wide (installerCopy.getFullPathName())).empty(); };

        juce::ChildProcess runner;
        ASSERT_TRUE (runner.start (juce::StringArray { ORLVANE_MANAGER_EXE, "--run-installers", writeJob (jobOf ({ item })).getFullPathName(), "--workdir", name }, 0));

        // what the user would do to put a link in its place: move the folder on the way aside
        int tries = 0, swapped = 0;

        for (int i = 0; i < 1200 && runner.isRunning(); ++i)
        {
            if (installerRuns())
            {
                ++tries;

                if (parent.moveFileTo (moved))
                {
                    // the hold ends with the installer: only a move while it still runs counts
                    if (installerRuns())
                        ++swapped;

                    moved.moveFileTo (parent);
                }
            }

            juce::Thread::sleep (25);
        }

        ASSERT_TRUE (runner.waitForProcessToFinish (60000));
        EXPECT_GT (tries, 10) << "tried while the installer ran";
        EXPECT_EQ (swapped, 0) << "held without delete sharing";
        EXPECT_TRUE (parent.getChildFile ("Orlvane Audio").getChildFile (slow.name).getChildFile ("Presets").isDirectory()) << "the installer wrote where it was told";

        // once the run is over the hold is gone
        EXPECT_TRUE (parent.moveFileTo (moved));
    }

    TEST_F (RunnerTest, OnlyTheSignedInUserMayReadTheStatusAndNoUserTheLogs)
    {
        const auto outcome = run (jobOf ({ object ({ { "product", "Not-A-Code" } }) }));
        ASSERT_EQ (outcome.exitCode, 0);
        ASSERT_TRUE (outcome.status.has_value()) << "the status is readable by the job file's owner";

        const auto owner = platform::fileOwnerSid (writeJob (jobOf ({})).getFullPathName()).value_or ("");
        const auto statusText = platform::securityDescriptorText (outcome.work.getChildFile (statusFileName).getFullPathName()).value_or ("");
        const auto logText = platform::securityDescriptorText (outcome.work.getChildFile (jobLogFileName).getFullPathName()).value_or ("");
        EXPECT_FALSE (statusText.contains (";;;WD)")) << "given its own descriptor: " << statusText;

        if (underWine())
            GTEST_SKIP() << "Wine cannot show it: it keeps a descriptor only as unix modes (the Administrators owner becomes "
                            "the user, the protected flag is lost) and enforces none of it, so whom status.json and job.log "
                            "let read is not shown here";

        EXPECT_TRUE (statusText.contains ("(A;;0x1200a9;;;" + owner + ")")) << statusText;
        EXPECT_FALSE (statusText.contains (";;;BU)")) << statusText;
        EXPECT_FALSE (logText.contains (";;;BU)")) << logText;
        EXPECT_FALSE (logText.contains (";;;WD)")) << logText;
        EXPECT_FALSE (logText.contains (";;;" + owner + ")")) << logText;
    }

    TEST_F (RunnerTest, AnInstallerTheSignedInUserMayNotReadIsReportedLikeAMissingOne)
    {
        if (underWine())
            GTEST_SKIP() << "Wine cannot show it: it keeps a file's access list only as unix modes and gives the file's "
                            "owner, the account of every Wine process, full access, so no installer is unreadable to the "
                            "signed-in user";

        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        touches (ember);

        // the real installer, with its size and hash, that administrators may read and the user
        // (whose unelevated token holds Administrators for denying only) may not
        const auto hidden = scratch.getChildFile ("Hidden").getChildFile (downloaded (ember).getFileName());
        ASSERT_TRUE (hidden.getParentDirectory().createDirectory());
        ASSERT_TRUE (downloaded (ember).copyFileTo (hidden));
        ASSERT_TRUE (platform::applySecurityDescriptor (hidden.getFullPathName(), "O:BAD:P(A;;FA;;;SY)(A;;FA;;;BA)"));

        const auto outcome = run (jobOf ({ installItem (ember, hidden.getFullPathName()), installItem (ember, scratch.getChildFile ("Missing").getChildFile (hidden.getFileName()).getFullPathName()) }));
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { -1, -1 }));
        EXPECT_EQ (joined (outcome.log), joined ({ "ember-drive: the installer could not be copied", "ember-drive: the installer could not be copied" }))
            << "an unreadable file tells no more than a missing one";
        EXPECT_FALSE (hasMachineReceipt (ember.product));
    }

    TEST_F (RunnerTest, ALinkBelowTheVendorFolderRefusesTheInstall)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& aurora = release ("aurora-reverb", "2.1.0");
        touches (aurora);

        // folders the runner made earlier (recorded as it records them); into the first the user
        // then put a link where the product's folder goes (Wine enforces no descriptor that would
        // keep the user out; the link was made with the build tree)
        const auto links = juce::File (ORLVANE_RUNNER_LINKS_DIR).getChildFile ("runner-test");
        const auto planted = links.getChildFile ("planted").getChildFile ("Orlvane Audio");
        const auto clean = links.getChildFile ("not-planted").getChildFile ("Orlvane Audio");
        const auto outside = links.getChildFile ("outside");
        leftovers.add (clean.getChildFile (aurora.name));
        leftovers.add (outside.getChildFile ("Presets")); // what an installer wrongly let through would write

        for (const auto& folder : { planted, clean })
        {
            const auto held = platform::holdFolder (folder.getFullPathName());
            ASSERT_NE (held, nullptr) << folder.getFullPathName();
            ASSERT_TRUE (recordSecuredFolder (folder.getFullPathName(), held->identity()));
        }

        ASSERT_TRUE (planted.getChildFile (aurora.name).isDirectory()) << "the link leads somewhere";
        ASSERT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

        auto intoPlanted = installItem (aurora);
        intoPlanted.getDynamicObject()->setProperty ("orlvane_folder", planted.getFullPathName());
        auto intoClean = installItem (aurora);
        intoClean.getDynamicObject()->setProperty ("orlvane_folder", clean.getFullPathName());

        const auto outcome = run (jobOf ({ intoPlanted, intoClean }));
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { -1, 0 }));
        EXPECT_EQ (joined (outcome.log), joined ({ "aurora-reverb: folder refused (orlvane_folder)", "aurora-reverb: installer exit code 0" }));
        EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing written through the link";
        EXPECT_TRUE (clean.getChildFile (aurora.name).getChildFile ("Presets").isDirectory()) << "the folder without a link was used";
    }

    TEST_F (RunnerTest, AnUninstallWhoseFolderIsReachedThroughALinkIsRefused)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& aurora = release ("aurora-reverb", "2.1.0");
        touches (aurora);

        // installed into a folder the runner makes, reached without links
        const auto links = juce::File (ORLVANE_RUNNER_LINKS_DIR).getChildFile ("runner-test");
        const auto real = links.getChildFile ("real").getChildFile ("Orlvane Audio");
        leftovers.add (real);
        ASSERT_TRUE (isCanonicalPath (links.getChildFile ("real").getFullPathName())) << "the build tree is reached without links";

        auto item = installItem (aurora);
        item.getDynamicObject()->setProperty ("orlvane_folder", real.getFullPathName());
        const auto installed = run (jobOf ({ item }));
        ASSERT_TRUE (installed.status.has_value());
        ASSERT_EQ (installed.status->codes, (std::vector<int> { 0 }));
        const auto preset = real.getChildFile (aurora.name).getChildFile ("Presets").getChildFile ("Factory.preset");
        ASSERT_TRUE (preset.existsAsFile());

        // the folder on the way became a link since (Wine cannot make one while the test runs: the
        // runner's record is pointed at the same folder through the build tree's link instead)
        const auto key = juce::String (runnerKey) + "\\Folders\\" + aurora.product;
        const auto recorded = platform::readRegistryString (RegistryHive::localMachine, key, "folders", 65536).value_or ("");
        ASSERT_TRUE (recorded.contains ("real")) << recorded;
        const auto throughLink = links.getChildFile ("linked-folder").getChildFile ("Orlvane Audio").getFullPathName();
        ASSERT_TRUE (platform::writeRegistryString (RegistryHive::localMachine, key, "folders", juce::JSON::toString (juce::Array<juce::var> { object ({ { "path", throughLink }, { "kind", "vendor" } }) }, true)));

        const auto removed = run (jobOf ({ uninstallItem (aurora.product, "") }));
        ASSERT_TRUE (removed.status.has_value());
        EXPECT_EQ (removed.status->codes, (std::vector<int> { -1 }));
        EXPECT_EQ (joined (removed.log), joined ({ "aurora-reverb: folder refused (orlvane_folder)" }));
        EXPECT_TRUE (hasMachineReceipt (aurora.product)) << "the uninstaller did not run";
        EXPECT_TRUE (preset.existsAsFile()) << "nothing deleted through the link";
    }

    TEST_F (RunnerTest, AnExistingFolderOfTheUsersOwnIsTakenOverUnlessALinkLiesBelowIt)
    {
        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        const auto& ember = release ("ember-drive", "1.4.2");
        const auto& aurora = release ("aurora-reverb", "2.1.0");
        touches (ember);
        touches (aurora);

        // chosen on another drive (the host's /tmp is Z:\tmp in the prefix), and the default one
        // an older version made, with what the user and older installers left in them
        const auto otherDrive = juce::File ("Z:\\tmp").getChildFile ("runner-test-" + juce::Uuid().toString());
        leftovers.add (otherDrive);
        const auto chosen = otherDrive.getChildFile ("Orlvane Audio");
        ASSERT_TRUE (chosen.createDirectory());
        ASSERT_TRUE (chosen.getChildFile ("notes.txt").replaceWithText ("the user's"));
        ASSERT_TRUE (vendorFolder().getChildFile (ember.name).getChildFile ("Presets").createDirectory());
        ASSERT_TRUE (vendorFolder().getChildFile (ember.name).getChildFile ("Presets").getChildFile ("Old.preset").replaceWithText ("older"));
        const auto chosenVst3 = otherDrive.getChildFile ("VST3");
        ASSERT_TRUE (chosenVst3.createDirectory());

        // a link below (made with the build tree), and folders of the user's own outside the
        // spelling rules
        const auto planted = juce::File (ORLVANE_RUNNER_LINKS_DIR).getChildFile ("runner-test").getChildFile ("planted").getChildFile ("Orlvane Audio");
        ASSERT_TRUE (planted.getChildFile (aurora.name).isDirectory()) << "the link leads somewhere";
        const auto underWindows = juce::File (platform::knownFolderPath (KnownFolder::windows)).getChildFile ("runner-test-" + juce::Uuid().toString());
        const auto underPublic = juce::File (platform::knownFolderPath (KnownFolder::publicProfile)).getChildFile ("runner-test-" + juce::Uuid().toString());
        const auto inStartMenu = juce::File (platform::knownFolderPath (KnownFolder::roamingAppData)).getChildFile ("Microsoft\\Windows\\Start Menu\\runner-test-" + juce::Uuid().toString());
        leftovers.add (underWindows);
        leftovers.add (underPublic);
        leftovers.add (inStartMenu);
        ASSERT_TRUE (underWindows.createDirectory());
        ASSERT_TRUE (underPublic.createDirectory());
        ASSERT_TRUE (inStartMenu.createDirectory());

        const auto descriptorOf = [] (const juce::File& f)
        { return platform::securityDescriptorText (f.getFullPathName()).value_or (""); };
        const auto isRecorded = [] (const juce::File& f)
        {
            const auto held = platform::holdFolder (f.getFullPathName());
            return held != nullptr && isRecordedSecuredFolder (f.getFullPathName(), held->identity());
        };

        const juce::Array<juce::File> refused { planted, underWindows, underPublic, inStartMenu };
        juce::StringArray before;

        for (const auto& folder : refused)
        {
            before.add (descriptorOf (folder));
            ASSERT_FALSE (isRecorded (folder)) << folder.getFullPathName();
        }

        // as the user might leave them: anyone may change them (Wine keeps it as unix modes)
        for (const auto& folder : { chosen, chosenVst3, vendorFolder() })
        {
            ASSERT_TRUE (platform::applySecurityDescriptor (folder.getFullPathName(), "D:(A;OICI;FA;;;WD)"));
            ASSERT_TRUE (descriptorOf (folder).contains ("(A;OICI;0x1301ff;;;WD)")) << "anyone may write: " << descriptorOf (folder);
        }

        const auto parentBefore = descriptorOf (otherDrive);
        auto intoChosen = installItem (aurora);
        intoChosen.getDynamicObject()->setProperty ("orlvane_folder", chosen.getFullPathName());
        intoChosen.getDynamicObject()->setProperty ("standard_vst3", false);
        intoChosen.getDynamicObject()->setProperty ("vst3_folder", chosenVst3.getFullPathName());
        const auto into = [&] (const Release& r, const juce::File& folder)
        {
            auto item = installItem (r);
            item.getDynamicObject()->setProperty ("orlvane_folder", folder.getFullPathName());
            return item;
        };

        const auto outcome = run (jobOf ({ intoChosen, into (ember, vendorFolder()), into (aurora, planted), into (aurora, underWindows), into (aurora, underPublic), into (aurora, inStartMenu) }));
        ASSERT_TRUE (outcome.status.has_value());
        EXPECT_EQ (outcome.status->codes, (std::vector<int> { 0, 0, -1, -1, -1, -1 }));
        EXPECT_EQ (joined (outcome.log),
                   joined ({ "aurora-reverb: installer exit code 0",
                             "ember-drive: installer exit code 0",
                             "aurora-reverb: folder refused (orlvane_folder)",
                             "aurora-reverb: folder refused (orlvane_folder)",
                             "aurora-reverb: folder refused (orlvane_folder)",
                             "aurora-reverb: folder refused (orlvane_folder)" }));

        EXPECT_TRUE (chosen.getChildFile (aurora.name).getChildFile ("Presets").isDirectory());
        EXPECT_TRUE (chosenVst3.getChildFile (aurora.name + ".vst3").existsAsFile());
        EXPECT_TRUE (vendorFolder().getChildFile (ember.name).getChildFile ("Presets").getChildFile ("Factory.preset").existsAsFile());
        EXPECT_EQ (chosen.getChildFile ("notes.txt").loadFileAsString(), "the user's") << "taken over, nothing lost";

        for (const auto& folder : { chosen, chosenVst3, vendorFolder() })
        {
            EXPECT_TRUE (isRecorded (folder)) << folder.getFullPathName();
            // users read-only, as far as Wine's unix modes show it
            const auto text = descriptorOf (folder);
            EXPECT_FALSE (text.contains ("0x1301ff;;;WD)")) << folder.getFullPathName() << ": " << text;
            EXPECT_TRUE (text.contains ("(A;OICI;0x1200a9;;;WD)")) << folder.getFullPathName() << ": " << text;
        }

        EXPECT_EQ (descriptorOf (otherDrive), parentBefore) << "the parents stay as they are";

        for (int i = 0; i < refused.size(); ++i)
        {
            EXPECT_EQ (descriptorOf (refused[i]), before[i]) << refused[i].getFullPathName();
            EXPECT_FALSE (isRecorded (refused[i])) << refused[i].getFullPathName();
        }

        // secured and recorded: a later job into the same folders takes them as they are
        const auto again = run (jobOf ({ intoChosen }));
        ASSERT_TRUE (again.status.has_value());
        EXPECT_EQ (again.status->codes, (std::vector<int> { 0 }));

        if (underWine())
            GTEST_SKIP() << "Wine cannot show it: it keeps a descriptor only as unix modes and gives every file the user as "
                            "owner, so that the taken-over folder is owned by Administrators, that what lies below it lost the "
                            "user's own entries and inherits users read-only, and that the user can no longer write there, "
                            "are real-Windows cases";

        for (const auto& folder : { chosen, vendorFolder() })
        {
            const auto text = descriptorOf (folder);
            EXPECT_TRUE (text.startsWith ("O:BAD:P")) << text;
            EXPECT_FALSE (text.contains (";;;AU)")) << text;
        }

        for (const auto& inner : { chosen.getChildFile ("notes.txt"), vendorFolder().getChildFile (ember.name).getChildFile ("Presets").getChildFile ("Old.preset") })
        {
            const auto text = descriptorOf (inner);
            EXPECT_TRUE (text.startsWith ("O:BA")) << text;
            EXPECT_FALSE (text.contains (";;;AU)")) << text;
        }
    }

    TEST_F (RunnerTest, WhatOnlyWindowsShowsOfTheFoldersTheRunnerMakes)
    {
        if (underWine())
            GTEST_SKIP() << "Wine cannot show it: it enforces no descriptor and keeps one only as unix modes (no inheritance "
                            "from C:\\, no protected flag), cannot make junctions or object-manager links, and runs every "
                            "process elevated: that a folder the runner makes below a user-writable one inherits nothing, that "
                            "the signed-in user can neither write into it nor plant a junction below it, and that an "
                            "object-manager link is refused, are real-Windows cases";

        if (! haveSignedReleases())
            GTEST_SKIP() << "this build has no private release key to sign the sample installers with";

        // a folder made by the runner below one the user may change: only administrators may write
        const auto& ember = release ("ember-drive", "1.4.2");
        touches (ember);
        const auto outcome = run (jobOf ({ installItem (ember) }));
        ASSERT_TRUE (outcome.status.has_value());
        ASSERT_EQ (outcome.status->codes, (std::vector<int> { 0 }));

        const auto text = platform::securityDescriptorText (vendorFolder().getFullPathName()).value_or ("");
        EXPECT_TRUE (text.startsWith ("O:BAD:P")) << "owned by Administrators, nothing inherited: " << text;
        EXPECT_TRUE (text.contains ("(A;OICI;0x1200a9;;;BU)")) << text;
        EXPECT_FALSE (text.contains (";;;AU)")) << "Authenticated Users may not change it: " << text;
        EXPECT_FALSE (text.contains (";;;WD)")) << text;

        const auto inner = platform::securityDescriptorText (vendorFolder().getChildFile (ember.name).getFullPathName()).value_or ("");
        EXPECT_FALSE (inner.contains (";;;AU)")) << "the installer's folders inherit it: " << inner;
    }

    //==============================================================================

    class RunnerServices : public ::testing::Test
    {
    protected:
        juce::File scratch;

        void SetUp() override
        {
            scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("runner-services-" + juce::Uuid().toString());
            ASSERT_TRUE (scratch.createDirectory());
        }

        void TearDown() override
        {
            deleteFolder (scratch);
        }

        juce::String cmd (const juce::String& arguments) const
        {
            return "\"" + juce::File (platform::knownFolderPath (KnownFolder::system)).getChildFile ("cmd.exe").getFullPathName() + "\" /c " + arguments;
        }
    };

    TEST_F (RunnerServices, AProcessGivesItsExitCodeOnlyWhenWaitedFor)
    {
        EXPECT_EQ (platform::runProcess (cmd ("exit 3010"), scratch.getFullPathName(), true, nullptr), 3010);
        EXPECT_EQ (platform::runProcess (cmd ("exit 0"), scratch.getFullPathName(), true, nullptr), 0);
        EXPECT_EQ (platform::runProcess (cmd ("exit -5"), scratch.getFullPathName(), true, nullptr), -5) << "beyond 2^31 - 1 it shows as negative";
        EXPECT_EQ (platform::runProcess (cmd ("exit 7"), scratch.getFullPathName(), false, nullptr), 0) << "not waited for";
        EXPECT_EQ (platform::runProcess ("\"" + scratch.getChildFile ("missing.exe").getFullPathName() + "\"", scratch.getFullPathName(), true, nullptr), -1);
        EXPECT_EQ (platform::runProcess (cmd ("exit 0"), scratch.getChildFile ("no such folder").getFullPathName(), true, nullptr), -1);
    }

    TEST_F (RunnerServices, AProcessGetsExactlyTheEnvironmentItIsGivenAndTheSystemsHasNothingOfTheUsers)
    {
        // a variable of this process and one of the user's profile (HKCU\Environment)
        const ScopedVariable planted ("ORLVANE_PLANTED", "by the user");
        const auto profileHadKey = platform::registryKeyExists (RegistryHive::currentUser, "Environment");
        ASSERT_TRUE (platform::writeRegistryString (RegistryHive::currentUser, "Environment", "ORLVANE_PROFILE_PLANTED", "by the user"));
        const auto system = platform::systemEnvironment();
        platform::deleteRegistryValue (RegistryHive::currentUser, "Environment", "ORLVANE_PROFILE_PLANTED");

        if (! profileHadKey)
            platform::deleteRegistryKey (RegistryHive::currentUser, "Environment");

        ASSERT_TRUE (system.has_value());

        juce::StringArray names;

        for (const auto& v : *system)
            names.add (v.name);

        EXPECT_TRUE (names.contains ("SystemRoot", true)) << joined (names);
        EXPECT_FALSE (names.contains ("ORLVANE_PLANTED", true)) << joined (names);
        EXPECT_FALSE (names.contains ("ORLVANE_PROFILE_PLANTED", true)) << joined (names);

        auto given = *system;
        given.push_back ({ "ORLVANE_GIVEN", "yes" });
        ASSERT_EQ (platform::runProcess (cmd ("set > given.txt"), scratch.getFullPathName(), true, &given), 0);
        const auto seen = juce::StringArray::fromLines (scratch.getChildFile ("given.txt").loadFileAsString());
        EXPECT_TRUE (seen.contains ("ORLVANE_GIVEN=yes")) << joined (seen);
        EXPECT_FALSE (seen.joinIntoString ("\n").contains ("ORLVANE_PLANTED")) << joined (seen);

        ASSERT_EQ (platform::runProcess (cmd ("set > own.txt"), scratch.getFullPathName(), true, nullptr), 0);
        EXPECT_TRUE (juce::StringArray::fromLines (scratch.getChildFile ("own.txt").loadFileAsString()).contains ("ORLVANE_PLANTED=by the user"))
            << "without an environment of its own, the caller's";

        // names that cannot stand in an environment start nothing
        for (const auto* bad : { "A=B", "" })
        {
            const platform::Environment wrong { { bad, "x" } };
            EXPECT_EQ (platform::runProcess (cmd ("exit 0"), scratch.getFullPathName(), true, &wrong), -1) << bad;
        }
    }

    TEST_F (RunnerServices, AProcessRunsInTheGivenWorkingFolder)
    {
        ASSERT_EQ (platform::runProcess (cmd ("echo here> here.txt"), scratch.getFullPathName(), true, nullptr), 0);
        EXPECT_TRUE (scratch.getChildFile ("here.txt").existsAsFile());
    }

    TEST_F (RunnerServices, TheWorkFolderIsInTheWindowsTempFolder)
    {
        const auto name = newWorkFolderName();
        const juce::File system (platform::knownFolderPath (KnownFolder::system));
        EXPECT_EQ (workDirectoryFor (name), system.getParentDirectory().getChildFile ("Temp").getChildFile (name));
        EXPECT_EQ (workDirectoryFor (name.toUpperCase()), juce::File());
    }

    TEST_F (RunnerServices, TheFoldersGetTheirDescriptorsAndNoAccessForEveryone)
    {
        const auto work = scratch.getChildFile ("work");
        const auto stage = work.getChildFile ("stage");
        const auto plain = scratch.getChildFile ("plain");
        ASSERT_TRUE (platform::createSecuredFolder (work.getFullPathName(), workFolderSddl));
        ASSERT_TRUE (platform::createSecuredFolder (stage.getFullPathName(), stageFolderSddl));
        ASSERT_TRUE (plain.createDirectory());

        const auto workText = platform::securityDescriptorText (work.getFullPathName()).value_or ("");
        const auto stageText = platform::securityDescriptorText (stage.getFullPathName()).value_or ("");
        const auto plainText = platform::securityDescriptorText (plain.getFullPathName()).value_or ("");

        for (const auto& text : { workText, stageText })
        {
            EXPECT_TRUE (text.contains ("(A;OICI;FA;;;SY)")) << text;
            EXPECT_FALSE (text.contains (";;;WD)")) << text;
        }

        if (underWine())
        {
            // Wine derives access lists from unix modes: a folder made without a descriptor is
            // readable by Everyone, one made with either of these is not
            EXPECT_TRUE (plainText.contains (";;;WD)")) << plainText;
            GTEST_SKIP() << "Wine keeps only an approximation of a descriptor (built from unix modes: the Administrators "
                            "owner becomes the user, the protected flag is lost) and enforces none of it, and every process "
                            "is elevated: that no user can read the work and stage folders is not shown here";
        }

        EXPECT_TRUE (workText.startsWith ("O:BAD:P")) << workText;
        EXPECT_TRUE (workText.contains ("(A;OICI;FA;;;BA)")) << workText;
        EXPECT_FALSE (workText.contains (";;;BU)")) << "the logs are no user's to read: " << workText;
        EXPECT_TRUE (stageText.startsWith ("O:BAD:P")) << stageText;
        EXPECT_FALSE (stageText.contains (";;;BU)")) << stageText;
    }
} // namespace
} // namespace dorva
