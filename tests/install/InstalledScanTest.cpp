#include "install/InstalledScan.h"
#include "install/InstalledByDorvaFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The rules by which receipts and manifests become installed products, and the answers that
// depend on them. Everything here is text: the registry and the files are in the Windows tests.
namespace dorva
{
namespace
{
    const juce::StringArray roots { "C:\\Program Files\\Orlvane Audio", "C:\\Program Files (x86)\\Orlvane Audio" };

    juce::String receipt (const juce::String& members)
    {
        return "{" + members + "}";
    }

    juce::String escaped (const juce::String& path)
    {
        return path.replace ("\\", "\\\\");
    }

    juce::String record (const juce::String& product, const juce::String& version, const juce::String& extra = {})
    {
        return receipt ("\"product\": \"" + product + "\", \"name\": \"" + product + "\", \"version\": \"" + version + "\"" + extra);
    }

    juce::String withUninstall (const juce::String& path)
    {
        return ", \"uninstall\": \"" + escaped (path) + "\"";
    }

    juce::String withComponents (std::initializer_list<std::pair<const char*, juce::String>> components)
    {
        juce::StringArray members;

        for (const auto& [kind, value] : components)
            members.add ("\"" + juce::String (kind) + "\": " + value);

        return ", \"components\": {" + members.joinIntoString (", ") + "}";
    }

    juce::String quoted (const juce::String& path)
    {
        return "\"" + escaped (path) + "\"";
    }
} // namespace

TEST (InstalledRecord, FieldsAreReadAsTextAndTrimmedWhereTheRecordSaysSo)
{
    const auto r = parseInstalledRecord (receipt ("\"product\": \" aurora-reverb \t\", \"name\": \" Aurora Reverb \", "
                                                  "\"version\": \" 2.1.0 \", \"installed_at\": \"2024-05-01T10:00:00Z\", \"extra\": 1"),
                                         roots,
                                         InstalledSource::machineReceipt);
    EXPECT_TRUE (r.valid);
    EXPECT_EQ (r.source, InstalledSource::machineReceipt);
    EXPECT_EQ (r.product, "aurora-reverb");
    EXPECT_EQ (r.name, " Aurora Reverb ");
    EXPECT_EQ (r.version, "2.1.0");
    EXPECT_EQ (r.installedAt, "2024-05-01T10:00:00Z");

    // numbers give their text; objects and arrays give nothing rather than a placeholder
    const auto numbers = parseInstalledRecord (receipt ("\"product\": 42, \"version\": 3, \"name\": {\"a\": 1}, \"installed_at\": [1]"),
                                               roots,
                                               InstalledSource::userReceipt);
    EXPECT_TRUE (numbers.valid);
    EXPECT_EQ (numbers.product, "42");
    EXPECT_EQ (numbers.version, "3");
    EXPECT_EQ (numbers.name, "");
    EXPECT_EQ (numbers.installedAt, "");
}

TEST (InstalledRecord, ValidityByProductAndVersion)
{
    struct Case
    {
        juce::String text;
        InstalledSource source;
        bool valid;
    };

    const auto machine = InstalledSource::machineReceipt, user = InstalledSource::userReceipt, manifest = InstalledSource::manifest;

    const Case cases[] = {
        { record ("ember-drive", "1.4.2"), machine, true },
        { record ("ember-drive", "1.4.2"), manifest, true },
        { record ("Ember-Drive", "1.4.2"), machine, false },
        { record ("ember_drive", "1.4.2"), user, false },
        { record ("", "1.4.2"), machine, false },
        { record ("   ", "1.4.2"), machine, false },
        { record ("ember-drive", ""), machine, false },
        { record ("ember-drive", "  "), user, false },
        { receipt ("\"product\": \"ember-drive\""), machine, false },
        // a manifest's version must be a valid version; a receipt's only not empty
        { record ("ember-drive", "2.1 beta"), machine, true },
        { record ("ember-drive", "2.1 beta"), user, true },
        { record ("ember-drive", "2.1 beta"), manifest, false },
        { record ("ember-drive", juce::String::repeatedString ("1", 33)), manifest, false },
        { record ("ember-drive", " 2.1 "), manifest, true },
        // not a JSON object
        { "", machine, false },
        { "not json", machine, false },
        { "[" + record ("ember-drive", "1.0") + "]", machine, false },
        { "\"ember-drive\"", manifest, false },
        { record ("ember-drive", "1.0") + " trailing", machine, false },
        { "{\"product\": \"ember-drive\", \"version\": -", machine, false },
        { "{\"product\": \"ember-drive\", \"version\": \"1.0\",", user, false },
        { "  \r\n" + record ("ember-drive", "1.0") + "\r\n ", manifest, true },
    };

    for (const auto& c : cases)
    {
        const auto r = parseInstalledRecord (c.text, roots, c.source);
        EXPECT_EQ (r.valid, c.valid) << c.text << " as source " << (int) c.source;
        EXPECT_EQ (r.source, c.source);
    }
}

TEST (InstalledRecord, AnUninstallerComesOnlyFromAMachineReceiptAndOnlyFromInsideTheProgramRoots)
{
    struct Case
    {
        juce::String uninstall;
        juce::String expected;
    };

    const Case cases[] = {
        { "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\unins000.exe", "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\unins000.exe" },
        { "C:\\Program Files (x86)\\Orlvane Audio\\Old\\unins000.exe", "C:\\Program Files (x86)\\Orlvane Audio\\Old\\unins000.exe" },
        // the normalised form is taken
        { "C:/Program Files/Orlvane Audio//Aurora Reverb/unins000.exe", "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\unins000.exe" },
        { "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\sub\\..\\.\\unins000.exe\\", "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\unins000.exe" },
        // folder names compare without case, the path keeps the receipt's letters
        { "c:\\PROGRAM FILES\\orlvane audio\\X\\unins000.exe", "c:\\PROGRAM FILES\\orlvane audio\\X\\unins000.exe" },
        // outside both roots
        { "C:\\Windows\\unins000.exe", "" },
        { "D:\\Program Files\\Orlvane Audio\\X\\unins000.exe", "" },
        { "C:\\Program Files\\Orlvane Audio Extras\\X\\unins000.exe", "" },
        { "C:\\Program Files\\Orlvane Audio\\..\\..\\Windows\\unins000.exe", "" },
        { "C:\\Program Files\\Orlvane Audio\\X\\..\\..\\unins000.exe", "" },
        { "C:\\Program Files\\Orlvane Audio", "" },
        { "\\\\server\\share\\Program Files\\Orlvane Audio\\X\\unins000.exe", "" },
        { "\\Program Files\\Orlvane Audio\\X\\unins000.exe", "" },
        // not absolute
        { "Program Files\\Orlvane Audio\\X\\unins000.exe", "" },
        { "unins000.exe", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        const auto text = record ("aurora-reverb", "2.1.0", withUninstall (c.uninstall));
        const auto machine = parseInstalledRecord (text, roots, InstalledSource::machineReceipt);
        EXPECT_TRUE (machine.valid) << c.uninstall;
        EXPECT_EQ (machine.uninstaller, c.expected) << c.uninstall;

        EXPECT_EQ (parseInstalledRecord (text, roots, InstalledSource::userReceipt).uninstaller, "") << c.uninstall;
        EXPECT_EQ (parseInstalledRecord (text, roots, InstalledSource::manifest).uninstaller, "") << c.uninstall;
    }

    // without roots any absolute path is taken, normalised
    EXPECT_EQ (parseInstalledRecord (record ("x", "1", withUninstall ("C:/Temp//unins000.exe")), {}, InstalledSource::machineReceipt).uninstaller,
               "C:\\Temp\\unins000.exe");
    EXPECT_EQ (parseInstalledRecord (record ("x", "1", withUninstall ("Temp\\unins000.exe")), {}, InstalledSource::machineReceipt).uninstaller, "");

    // a list of roots the system could not name accepts nothing
    EXPECT_EQ (parseInstalledRecord (record ("x", "1", withUninstall ("C:\\Temp\\unins000.exe")), { "", "" }, InstalledSource::machineReceipt).uninstaller, "");
}

TEST (InstalledRecord, ComponentsOfReceiptsKeepApplicationsInsideTheRootsAndAnyPlugInPath)
{
    const juce::String inside ("C:\\Program Files\\Orlvane Audio\\Loom Studio\\Loom Studio.exe");
    const juce::String outside ("C:\\Users\\Public\\Loom Studio.exe");
    const juce::String plugin ("D:\\My Plug-ins\\Aurora Reverb.vst3");

    struct Case
    {
        juce::String components;
        juce::StringPairArray expected;
    };

    auto pairs = [] (std::initializer_list<std::pair<const char*, juce::String>> list)
    {
        juce::StringPairArray p (true);
        for (const auto& [k, v] : list)
            p.set (k, v);
        return p;
    };

    const Case cases[] = {
        { withComponents ({ { "vst3", quoted (plugin) }, { "app", quoted (inside) } }), pairs ({ { "vst3", plugin }, { "app", inside } }) },
        // an application outside both roots goes, the plug-in stays
        { withComponents ({ { "vst3", quoted (plugin) }, { "app", quoted (outside) } }), pairs ({ { "vst3", plugin } }) },
        { withComponents ({ { "App", quoted (outside) }, { "STANDALONE", quoted (outside) } }), pairs ({}) },
        { withComponents ({ { "standalone", quoted (inside) } }), pairs ({ { "standalone", inside } }) },
        // other kinds are taken from anywhere, and kept under their own name
        { withComponents ({ { "aax", quoted ("E:\\Audio\\x.aaxplugin") } }), pairs ({ { "aax", "E:\\Audio\\x.aaxplugin" } }) },
        // the path text is kept as the receipt has it
        { withComponents ({ { "app", quoted ("C:\\Program Files\\Orlvane Audio\\\\Loom\\Loom.exe") } }), pairs ({ { "app", "C:\\Program Files\\Orlvane Audio\\\\Loom\\Loom.exe" } }) },
        // paths that are not plain absolute paths, and values that are not texts
        { withComponents ({ { "vst3", quoted ("D:/My Plug-ins/Aurora Reverb.vst3") } }), pairs ({}) },
        { withComponents ({ { "vst3", quoted ("\\\\server\\share\\Aurora Reverb.vst3") } }), pairs ({}) },
        { withComponents ({ { "vst3", quoted ("D:\\My Plug-ins\\..\\Aurora Reverb.vst3") } }), pairs ({}) },
        { withComponents ({ { "vst3", quoted ("Aurora Reverb.vst3") } }), pairs ({}) },
        { withComponents ({ { "vst3", quoted ("") } }), pairs ({}) },
        { withComponents ({ { "vst3", "42" }, { "app", "{}" }, { "standalone", "null" } }), pairs ({}) },
        { ", \"components\": [\"" + escaped (plugin) + "\"]", pairs ({}) },
        { ", \"components\": \"" + escaped (plugin) + "\"", pairs ({}) },
    };

    for (const auto& c : cases)
    {
        const auto text = record ("loom-studio", "5.2.0", c.components);

        for (auto source : { InstalledSource::machineReceipt, InstalledSource::userReceipt })
        {
            const auto r = parseInstalledRecord (text, roots, source);
            EXPECT_TRUE (r.valid) << c.components;
            EXPECT_EQ (r.components.getAllKeys(), c.expected.getAllKeys()) << c.components;
            EXPECT_EQ (r.components.getAllValues(), c.expected.getAllValues()) << c.components;
        }

        EXPECT_EQ (parseInstalledRecord (text, roots, InstalledSource::manifest).components.size(), 0) << "manifests give no components";
    }

    // kinds compare without case: a later spelling replaces the earlier path
    const auto twice = parseInstalledRecord (record ("x", "1", withComponents ({ { "vst3", quoted (plugin) }, { "VST3", quoted ("D:\\Other.vst3") } })),
                                             roots,
                                             InstalledSource::userReceipt);
    EXPECT_EQ (twice.components.size(), 1);
    EXPECT_EQ (twice.components["vst3"], "D:\\Other.vst3");

    // without roots an application may lie anywhere
    EXPECT_EQ (parseInstalledRecord (record ("x", "1", withComponents ({ { "app", quoted (outside) } })), {}, InstalledSource::userReceipt).components["app"], outside);
}

TEST (InstalledRecord, NormalisedPathsAndWhatLiesInsideARoot)
{
    const std::pair<const char*, const char*> normalised[] = {
        { "", "" },
        { "C:\\a\\b", "C:\\a\\b" },
        { "C:/a/b/", "C:\\a\\b" },
        { "C:\\a\\\\\\b\\\\", "C:\\a\\b" },
        { "C:\\a\\.\\b\\..\\c", "C:\\a\\c" },
        { "C:\\a\\b\\..\\..\\..\\c", "C:\\c" },
        { "C:\\..", "C:\\" },
        { "C:\\", "C:\\" },
        { "C:", "C:" },
        { "\\a\\..\\..\\b", "\\b" },
        { "\\\\server\\share\\..\\..\\x", "\\\\server\\share\\x" },
        { "//server/share/x/", "\\\\server\\share\\x" },
        { "a\\..\\..\\b", "..\\b" },
    };

    for (const auto& [path, expected] : normalised)
        EXPECT_EQ (normalisedFilePath (path), juce::String (expected)) << path;

    const std::pair<const char*, bool> inside[] = {
        { "C:\\Program Files\\Orlvane Audio\\x", true },
        { "C:\\Program Files\\Orlvane Audio\\a\\b\\c.exe", true },
        { "C:\\Program Files (x86)\\Orlvane Audio\\x", true },
        { "c:\\program files\\ORLVANE AUDIO\\x", true },
        { "C:\\Program Files\\Orlvane Audio\\", false },
        { "C:\\Program Files\\Orlvane Audio", false },
        { "C:\\Program Files\\Orlvane", false },
        { "C:\\Program Files\\Orlvane Audio2\\x", false },
        { "C:\\Program Files\\Orlvane Audio\\..\\x", false },
        { "\\\\C:\\Program Files\\Orlvane Audio\\x", false },
        { "\\Program Files\\Orlvane Audio\\x", false },
        { "Program Files\\Orlvane Audio\\x", false },
    };

    for (const auto& [path, expected] : inside)
        EXPECT_EQ (liesInsideRoots (path, roots), expected) << path;

    EXPECT_TRUE (liesInsideRoots ("C:\\x", { "C:\\" }));
    EXPECT_FALSE (liesInsideRoots ("C:\\x", {}));
    EXPECT_FALSE (liesInsideRoots ("C:\\x", { "" }));

    InstalledProduct r;
    EXPECT_EQ (vst3Path (r), "");
    r.components.set ("VST3", "D:\\Plug-ins\\\\Aurora Reverb.vst3");
    EXPECT_EQ (vst3Path (r), "D:\\Plug-ins\\Aurora Reverb.vst3");
}

TEST (InstalledScan, MachineReceiptsWinOverUserReceiptsAndReceiptsOverManifests)
{
    const auto uninstaller = "C:\\Program Files\\Orlvane Audio\\Aurora Reverb\\unins000.exe";

    ReceiptTexts machine {
        { "aurora-reverb", record ("aurora-reverb", "2.0.0", withUninstall (uninstaller) + withComponents ({ { "vst3", quoted ("C:\\VST3\\Aurora Reverb.vst3") } })) },
        { "ember-drive", record ("ember-drive", "1.4.2") },
        // a receipt that names another product, or is not valid, leaves the code to the next source
        { "loom-studio", record ("vela-synth", "9.0") },
        { "quarry-lab", "{\"product\": \"quarry-lab\"}" },
    };
    ReceiptTexts user {
        { "ember-drive", record ("ember-drive", "1.5.0") },
        { "loom-studio", record ("loom-studio", "5.1.0") },
        { "quarry-lab", record ("quarry-lab", "0.9.0-beta") },
        { "tidal-delay", record ("tidal-delay", "3.0.1") },
    };
    const std::vector<ManifestText> manifests {
        { "aurora-reverb", record ("aurora-reverb", "9.9") },
        { "tidal-delay", record ("tidal-delay", "4.0") },
        { "test-manifest", record ("test-manifest", "1.0") },
        // named after one product, describing another
        { "vela-synth", record ("ember-drive", "7.0") },
        { "echo-chamber", record ("echo-chamber", "2.1 beta") },
    };

    const auto installed = combineInstalled (machine, user, manifests, roots);

    struct Expected
    {
        const char* code;
        InstalledSource source;
        const char* version;
    };

    const Expected expected[] = {
        { "aurora-reverb", InstalledSource::machineReceipt, "2.0.0" },
        { "ember-drive", InstalledSource::machineReceipt, "1.4.2" },
        { "loom-studio", InstalledSource::userReceipt, "5.1.0" },
        { "quarry-lab", InstalledSource::userReceipt, "0.9.0-beta" },
        { "test-manifest", InstalledSource::manifest, "1.0" },
        { "tidal-delay", InstalledSource::userReceipt, "3.0.1" },
    };

    ASSERT_EQ (installed.size(), std::size (expected));
    auto it = installed.begin();

    for (const auto& e : expected)
    {
        EXPECT_EQ (it->first, e.code);
        EXPECT_EQ (it->second.product, e.code);
        EXPECT_EQ (it->second.source, e.source) << e.code;
        EXPECT_EQ (it->second.version, e.version) << e.code;
        EXPECT_TRUE (it->second.valid);
        ++it;
    }

    // the receipt's record is used whole, with its uninstaller and components
    const auto& aurora = installed.at ("aurora-reverb");
    EXPECT_EQ (aurora.uninstaller, uninstaller);
    EXPECT_EQ (vst3Path (aurora), "C:\\VST3\\Aurora Reverb.vst3");
}

TEST (InstalledScan, AmongManifestsOfOneProductTheNewerVersionWinsAndTheFirstOnEqualVersions)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* expectedName;
    };

    const Case cases[] = {
        { "2.0", "2.1", "second" },
        { "2.1", "2.0", "first" },
        { "2.1", "2.1", "first" },
        { "2.1", "2.1.0", "first" },
        { "1.9", "1.10", "second" },
        { "2.0", "2.1 beta", "first" },
    };

    for (const auto& c : cases)
    {
        const std::vector<ManifestText> manifests {
            { "vela-synth", receipt ("\"product\": \"vela-synth\", \"name\": \"first\", \"version\": \"" + juce::String (c.first) + "\"") },
            { "vela-synth", receipt ("\"product\": \"vela-synth\", \"name\": \"second\", \"version\": \"" + juce::String (c.second) + "\"") },
        };

        const auto installed = combineInstalled ({}, {}, manifests, roots);
        ASSERT_EQ (installed.count ("vela-synth"), 1u);
        EXPECT_EQ (installed.at ("vela-synth").name, c.expectedName) << c.first << " then " << c.second;
    }
}

TEST (InstalledScan, OnlyTheTrustedAccountsOwnFilesInTheCommonFolder)
{
    const std::pair<const char*, bool> cases[] = {
        { "S-1-5-32-544", true },
        { "S-1-5-18", true },
        { "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", true },
        { "S-1-5-21-0-0-0-1000", false },
        { "S-1-5-32-545", false },
        { "S-1-5-19", false },
        { "S-1-1-0", false },
        { "S-1-5-80-956008885-3418522649-1831038044-1853292631", false },
        { "S-1-5-80-956008885-3418522649-1831038044-1853292631-22714784640", false },
        { "s-1-5-18", false },
        { "", false },
    };

    for (const auto& [sid, trusted] : cases)
        EXPECT_EQ (isTrustedOwnerSid (sid), trusted) << sid;

    EXPECT_FALSE (isOwnedByTrustedAccount (juce::File()));
}

TEST (InstalledUpdate, HasUpdateOverItsEdgeCases)
{
    const auto hash = juce::String::repeatedString ("ab", 32);
    const auto other = juce::String::repeatedString ("cd", 32);

    struct Case
    {
        const char* what;
        std::optional<InstalledSource> source; // none: not installed
        const char* installedVersion;
        std::optional<const char*> releaseVersion; // none: no release
        juce::String releaseHash;
        juce::String installedByDorva;
        bool expected;
    };

    const auto receipt = InstalledSource::machineReceipt;

    const Case cases[] = {
        { "nothing installed", std::nullopt, "", "1.2.1", hash, {}, false },
        { "no release", receipt, "1.2.0", std::nullopt, hash, {}, false },
        { "a newer version", receipt, "1.2.0", "1.2.1", hash, hash, true },
        { "a new build of a three-part version", receipt, "1.2.0", "1.2.0.7", hash, hash, true },
        { "the same three-part version, another installer", receipt, "1.2.0", "1.2.0", other, hash, false },
        { "the same version", receipt, "1.2.0", "1.2.0", hash, {}, false },
        { "an older version", receipt, "1.2.1", "1.2.0", other, hash, false },
        { "a new build of the installed four-part version", receipt, "1.2.0.7", "1.2.0.7", other, hash, true },
        { "the same build", receipt, "1.2.0.7", "1.2.0.7", hash, hash, false },
        { "the same build, hash in capitals", receipt, "1.2.0.7", "1.2.0.7", hash.toUpperCase(), hash, false },
        { "a build not installed by this program", receipt, "1.2.0.7", "1.2.0.7", other, {}, false },
        { "a build without a stated hash", receipt, "1.2.0.7", "1.2.0.7", {}, hash, false },
        { "an older four-part build", receipt, "1.2.0.8", "1.2.0.7", other, hash, false },
        { "a user receipt", InstalledSource::userReceipt, "1.2.0", "1.2.1", hash, {}, true },
        { "a manifest has no installed version", InstalledSource::manifest, "9.9.9", "1.0", hash, {}, true },
        { "a manifest, release without a version", InstalledSource::manifest, "9.9.9", "", hash, {}, false },
        { "an empty installed version", receipt, "", "0.1", hash, {}, true },
    };

    for (const auto& c : cases)
    {
        Product p;
        p.code = "aurora-reverb";
        p.installedByDorva = c.installedByDorva;

        if (c.source.has_value())
        {
            InstalledProduct r;
            r.source = *c.source;
            r.product = p.code;
            r.version = c.installedVersion;
            r.valid = true;
            p.installed = r;
        }

        if (c.releaseVersion.has_value())
        {
            ProductRelease release;
            release.version = *c.releaseVersion;
            release.fileSha256 = c.releaseHash;
            p.release = release;
        }

        EXPECT_EQ (hasUpdate (p), c.expected) << c.what;
    }
}

TEST (InstalledByDorva, TheFileIsOneObjectInCodeOrderWithCrLfLines)
{
    const auto a = juce::String::repeatedString ("0", 64), b = juce::String::repeatedString ("f", 64);
    const InstalledHashes hashes { { "vela-synth", a }, { "aurora-reverb", b } };
    const auto text = installedByDorvaJson (hashes);

    EXPECT_EQ (text, "{\r\n  \"aurora-reverb\": \"" + b + "\",\r\n  \"vela-synth\": \"" + a + "\"\r\n}");

    InstalledHashes read;
    readInstalledByDorva (read, text);
    EXPECT_EQ (read, hashes);

    // anything but an object leaves the map as it was
    for (const auto* bad : { "", "[]", "\"x\"", "{\"aurora-reverb\": -", "{broken", "null" })
    {
        auto kept = hashes;
        readInstalledByDorva (kept, bad);
        EXPECT_EQ (kept, hashes) << bad;
    }

    // members become entries, their values as text
    InstalledHashes mixed { { "ember-drive", "old" } };
    readInstalledByDorva (mixed, "{\"ember-drive\": \"new\", \"tidal-delay\": 12, \"vela-synth\": {\"a\": 1}}");
    EXPECT_EQ (mixed, (InstalledHashes { { "ember-drive", "new" }, { "tidal-delay", "12" }, { "vela-synth", "" } }));
}
} // namespace dorva
