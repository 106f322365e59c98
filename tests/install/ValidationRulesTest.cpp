#include "base/ValidationRules.h"

#include "BuildConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
struct TextCase
{
    juce::String text;
    bool expected;
};

void expectEach (const char* check, const std::function<bool (const juce::String&)>& f, const std::vector<TextCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (f (c.text), c.expected) << check << " (\"" << c.text << "\")";
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

juce::String repeated (const juce::String& piece, int times)
{
    return juce::String::repeatedString (piece, times);
}
} // namespace

TEST (ValidationRules, ProductCodesVersionsAndHashes)
{
    expectEach ("isValidProductCode", dorva::isValidProductCode, {
                                                                     { "orlvane-synth-2", true },
                                                                     { "a", true },
                                                                     { repeated ("a", 64), true },
                                                                     { "", false },
                                                                     { repeated ("a", 65), false },
                                                                     { "Synth", false },
                                                                     { "synth_2", false },
                                                                     { "synth 2", false },
                                                                     { "synth.2", false },
                                                                     { utf8 ("syntez-\xc5\xbc"), false },
                                                                 });

    expectEach ("isValidVersion", dorva::isValidVersion, {
                                                             { "1.0.0.4", true },
                                                             { "2.0-beta+5", true },
                                                             { "1.0RC2", true },
                                                             { repeated ("1", 32), true },
                                                             { "", false },
                                                             { repeated ("1", 33), false },
                                                             { "1.0 rc", false },
                                                             { "1_0", false },
                                                             { "1.0/2", false },
                                                         });

    const juce::String hash ("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

    expectEach ("isSha256Hex", dorva::isSha256Hex, {
                                                       { hash, true },
                                                       { hash.dropLastCharacters (1), false },
                                                       { hash + "0", false },
                                                       { hash.toUpperCase(), false },
                                                       { hash.replaceCharacter ('a', 'g'), false },
                                                       { "", false },
                                                   });
}

TEST (ValidationRules, CompareVersions)
{
    const struct
    {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        { "1.0.0.4", "1.0.0.4", 0 },
        { "1.0.0.4", "1.0.0", 1 },
        { "1.0.0", "1.0.0.4", -1 },
        { "", "0", 0 },
        { "", "", 0 },
        { "", "0.0.1", -1 },
        { "1.2", "1.2.0", 0 },
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "3", "20", -1 },
        { "007", "7", 0 },
        { "2.0-beta", "2.0", 0 }, // letters and signs are dropped...
        { "1.0rc2", "1.02", 0 }, // ...even inside a piece
        { "1.0rc2", "1.1", 1 },
        { "beta", "", 0 },
        { "1..2", "1.0.2", 0 }, // an empty piece reads 0
        { "1..2", "1.2", -1 },
        { "1.", "1", 0 },
        // pieces beyond 64 bits saturate instead of overflowing
        { "99999999999999999999", "18446744073709551615", 0 },
        { "99999999999999999999", "18446744073709551614", 1 },
        { "1.99999999999999999999999", "2", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dorva::compareVersions (c.a, c.b), c.expected) << "\"" << c.a << "\" against \"" << c.b << "\"";
}

TEST (ValidationRules, NewerAndAcceptableVersions)
{
    const struct
    {
        const char* offered;
        const char* current;
        bool expected;
    } newer[] = {
        { "1.0.1", "1.0.0.4", true },
        { "1.0.0", "1.0.0.4", false }, // compared with "1.0.0" only
        { "1.0.0.5", "1.0.0.4", true },
        { "1.0.0.4", "1.0.0.4", false },
        { "1.0.0.3", "1.0.0.4", false },
        { "1", "0.9.9", true },
        { "1.0", "1.0.9", false },
        { "1.1", "1.0.9", true },
        { "2.0-beta", "1.9.9", true },
        { "1", "", true },
        { "", "1", false },
        { "", "", false },
    };

    for (const auto& c : newer)
        EXPECT_EQ (dorva::isNewerVersion (c.offered, c.current), c.expected)
            << "isNewerVersion (\"" << c.offered << "\", \"" << c.current << "\")";

    const struct
    {
        bool selfUpdate;
        const char* offered;
        const char* installed;
        bool expected;
    } acceptable[] = {
        { false, "2.1.0", "2.1", true },
        { false, "2.1", "2.1", true }, // the same version may be installed again
        { false, "2.0.9", "2.1", false },
        { false, "0.1", "", true },
        { false, "2.2 beta", "", false },
        { false, "", "", false },
        { true, "1.0.1", "", true },
        { true, "1.0.0.5", "", true },
        { true, "1.0.0", "", false },
        { true, "1.0.0.4", "", false },
        { true, "1.0.0", "0.1", false }, // the installed version plays no part in a self-update
        { true, "1.0.1 ", "", false },
    };

    for (const auto& c : acceptable)
        EXPECT_EQ (dorva::isAcceptableVersion (c.selfUpdate, c.offered, "1.0.0.4", c.installed), c.expected)
            << (c.selfUpdate ? "self-update " : "product ") << "\"" << c.offered << "\" over \"" << c.installed << "\"";
}

TEST (ValidationRules, ControlCharacters)
{
    expectEach ("hasControlCharacters", dorva::hasControlCharacters, {
                                                                         { "", false },
                                                                         { " plain ~ text ", false },
                                                                         { utf8 ("za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87"), false },
                                                                         { utf8 ("\xc2\x85"), false }, // only C0 controls and DEL count
                                                                         { "a\tb", true },
                                                                         { "a\nb", true },
                                                                         { "\x1f", true },
                                                                         { "\x7f", true },
                                                                     });
}

TEST (ValidationRules, HostOfUrl)
{
    const struct
    {
        juce::String url;
        const char* host;
    } cases[] = {
        { "https://Downloads.Example.COM:8443/path/setup.exe?token=1#part", "downloads.example.com" },
        { "https://example.com", "example.com" },
        { "HTTP://example.com/x", "example.com" },
        { "https://localhost:8443", "localhost" },
        { "https://example.com:65535", "example.com" },
        { "https://example.com?x=y", "example.com" },
        { "https://example.com#top", "example.com" },
        { "https://[FE80::1]:8443/x", "[fe80::1]" },
        { "https://example.com:123456/", "" }, // six-digit port
        { "https://example.com:/", "" }, // empty port
        { "https://example.com:0x1f/", "" },
        { "https://example.com:8443:99/", "" },
        { "https://user@example.com/", "" },
        { "https://user:secret@example.com/", "" },
        { "https://example.com/a\\b", "" },
        { "https://example.com/a b", "" },
        { "https://example.com/\tx", "" },
        { "https://example.com/\nx", "" },
        { "https://exa_mple.com/", "" },
        { utf8 ("https://ex\xc3\xa4mple.com/"), "" },
        { "https://.example.com/", "" },
        { "https://example.com./", "" },
        { "https://[::1/x", "" },
        { "https://[::1]", "[::1]" },
        { "https://[::ffff:127.0.0.1]:443/", "[::ffff:127.0.0.1]" },
        { "https://[::1]evil.example/", "" }, // nothing but a port after the address
        { "https://[::1]:8443evil.example/", "" },
        { "https://[::1]:/", "" },
        { "https://[::1]@evil.example/", "" },
        { "https://[evil.example]/", "" }, // only an address literal in brackets
        { "https://[]/", "" },
        { "https://", "" },
        { "https:///path", "" },
        { "ftp://example.com/", "" },
        { "example.com/path", "" },
        { "https:example.com", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dorva::hostOfUrl (c.url), juce::String (c.host)) << "\"" << c.url << "\"";
}

TEST (ValidationRules, SafeAndVendorUrls)
{
    expectEach ("isSafeUrl", dorva::isSafeUrl, {
                                                   { "https://example.com/file", true },
                                                   { "HTTPS://example.com/file", true },
                                                   { "HtTpS://Example.com", true },
                                                   { "http://example.com/file", false },
                                                   { "https://user@example.com/", false },
                                                   { "https:example.com", false },
                                                   { "", false },
                                               });

    const auto vendor = [] (const juce::String& url)
    { return dorva::isVendorUrl (url, "orlvane.example"); };

    expectEach ("isVendorUrl", vendor, {
                                           { "https://orlvane.example/account", true },
                                           { "https://www.orlvane.example", true },
                                           { "HTTPS://Shop.Orlvane.Example/", true },
                                           { "https://x.orlvane.example:8443/", true },
                                           { "http://orlvane.example/", false },
                                           { "https://evilorlvane.example/", false },
                                           { "https://orlvane.example.evil.com/", false },
                                           { "https://orlvane.example@evil.com/", false },
                                           { "https://orlvane.example\\@evil.com/", false },
                                       });

    EXPECT_FALSE (dorva::isVendorUrl ("https://example.com/", "")) << "an empty domain matches nothing";
    EXPECT_TRUE (dorva::isVendorUrl ("https://" + juce::String (dorva::buildconfig::vendorDomain) + "/help"));
    EXPECT_FALSE (dorva::isVendorUrl ("https://" + juce::String (dorva::buildconfig::vendorDomain) + ".evil.com/"));
}

TEST (ValidationRules, InstallerNames)
{
    const auto forWindows = [] (const juce::String& name)
    { return dorva::isSafeInstallerName (name, "windows"); };

    expectEach ("isSafeInstallerName", forWindows, {
                                                       { "Setup 1.2 (x64).exe", true },
                                                       { "SETUP.EXE", true },
                                                       { "orlvane_synth-2+fix.Exe", true },
                                                       { "a.exe", true },
                                                       { repeated ("a", 124) + ".exe", true },
                                                       { repeated ("a", 125) + ".exe", false },
                                                       { ".exe", false },
                                                       { "setup..exe", false },
                                                       { "setup 1..2.exe", false },
                                                       { " setup.exe", false },
                                                       { "setup.exe ", false },
                                                       { ".setup.exe", false },
                                                       { "setup.exe.", false },
                                                       { "setup.msi", false },
                                                       { "setupexe", false },
                                                       { "setup\\x.exe", false },
                                                       { "setup/x.exe", false },
                                                       { "setup:x.exe", false },
                                                       { "", false },
                                                   });

    EXPECT_FALSE (dorva::isSafeInstallerName ("Setup.exe", "macos")) << "no other platform has a known suffix";
}

TEST (ValidationRules, InstallerNamesThatWindowsTakesForDevices)
{
    const auto forWindows = [] (const juce::String& name)
    { return dorva::isSafeInstallerName (name, "windows"); };

    // whatever follows the first dot, and blanks before it, the name opens the device
    expectEach ("isSafeInstallerName", forWindows, {
                                                       { "CON.exe", false },
                                                       { "con.exe", false },
                                                       { "Con.Exe", false },
                                                       { "PRN.exe", false },
                                                       { "aux.exe", false },
                                                       { "NUL.exe", false },
                                                       { "nul.setup.exe", false },
                                                       { "COM1.exe", false },
                                                       { "com9.exe", false },
                                                       { "COM0.exe", false },
                                                       { "LPT1.exe", false },
                                                       { "lpt9.exe", false },
                                                       { "LPT0.exe", false },
                                                       { "CON .exe", false },
                                                       { "con  .exe", false },
                                                       { "con. .exe", false },
                                                       { "aux .x.exe", false },
                                                       { "CONSOLE.exe", true },
                                                       { "con-setup.exe", true },
                                                       { "nul_1.exe", true },
                                                       { "COM10.exe", true },
                                                       { "LPT.exe", true },
                                                       { "COM.exe", true },
                                                       { "setup.con.exe", true },
                                                       { "my con.exe", true },
                                                       { "xCON.exe", true },
                                                   });

    expectEach ("isWindowsDeviceName", dorva::isWindowsDeviceName, {
                                                                       { "CON", true },
                                                                       { "con.txt", true },
                                                                       { "Prn ..", true },
                                                                       { "COM7 .a.b", true },
                                                                       { "lpt3", true },
                                                                       { "CONIN", false },
                                                                       { "COM", false },
                                                                       { "COM10", false },
                                                                       { "LPTa", false },
                                                                       { ".con", false },
                                                                       { "", false },
                                                                   });
}

TEST (ValidationRules, PlainAbsoluteAndFolderPaths)
{
    expectEach ("isPlainAbsolutePath", dorva::isPlainAbsolutePath, {
                                                                       { "C:\\Program Files\\x", true },
                                                                       { "c:\\", true },
                                                                       { "C:\\a\\...\\b", true },
                                                                       { "C:\\a\\..b", true },
                                                                       { "C:\\" + repeated ("a", 257), true },
                                                                       { "C:\\" + repeated ("a", 258), false },
                                                                       { "C:/Program Files", false },
                                                                       { "C:\\Program Files/x", false },
                                                                       { "\\\\server\\share\\x", false },
                                                                       { "//server/share/x", false },
                                                                       { "\\\\?\\C:\\x", false },
                                                                       { "C:\\a\\..\\b", false },
                                                                       { "C:\\a\\..", false },
                                                                       { "C:", false },
                                                                       { "C:x", false },
                                                                       { "1:\\x", false },
                                                                       { "CC:\\x", false },
                                                                       { "\\x", false },
                                                                       { "C:\\a\tb", false },
                                                                       { "", false },
                                                                   });

    expectEach ("isSafeFolderPath", dorva::isSafeFolderPath, {
                                                                 { "C:\\Program Files\\Orlvane Audio", true },
                                                                 { "D:\\VST3 (x64)\\Plug-ins", true },
                                                                 { "C:\\" + repeated ("a", 237), true },
                                                                 { "C:\\" + repeated ("a", 238), false },
                                                                 { "C:\\Program Files\\", false },
                                                                 { "C:\\", false },
                                                                 { "C:\\a\"b", false },
                                                                 { "C:\\a%TEMP%", false },
                                                                 { "C:\\a<b", false },
                                                                 { "C:\\a>b", false },
                                                                 { "C:\\a|b", false },
                                                                 { "C:\\a*", false },
                                                                 { "C:\\a?", false },
                                                                 { "C:\\a\\..\\b", false },
                                                                 { "C:/a", false },
                                                             });
}

TEST (ValidationRules, UninstallerPaths)
{
    const juce::StringArray roots { "C:\\Program Files\\Orlvane Audio", "C:\\Program Files (x86)\\Orlvane Audio" };
    const auto withRoots = [&roots] (const juce::String& path)
    { return dorva::isSafeUninstallerPath (path, roots); };

    expectEach ("isSafeUninstallerPath", withRoots, {
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\unins000.exe", true },
                                                        { "C:\\Program Files (x86)\\Orlvane Audio\\Pulse\\unins000.exe", true },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\Tools\\unins001.exe", true },
                                                        { "C:\\Program Files\\Orlvane Audio\\unins000.exe", true },
                                                        { "c:\\PROGRAM FILES\\orlvane audio\\Pulse\\unins000.exe", true },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\UNINSTALL.EXE", true },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\setup.exe", false },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\unins000.dll", false },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\unins000", false },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\unins000.exe\\", false },
                                                        { "C:\\Program Files\\Orlvane Audio\\Pulse\\unins%0%.exe", false },
                                                        { "C:\\Program Files\\Other\\unins000.exe", false },
                                                        { "C:\\Program Files\\Orlvane Audio Extra\\unins000.exe", false },
                                                        { "C:\\Program Files\\Orlvane Audio\\..\\unins000.exe", false },
                                                        { "D:\\Program Files\\Orlvane Audio\\Pulse\\unins000.exe", false },
                                                        { "C:\\Users\\me\\Orlvane Audio\\unins000.exe", false },
                                                        { "C:\\Program Files\\Orlvane Audio", false },
                                                    });

    const juce::String inside ("C:\\Program Files\\Orlvane Audio\\Pulse\\unins000.exe");

    const struct
    {
        const char* name;
        juce::StringArray roots;
        bool expected;
    } rootCases[] = {
        { "no roots", {}, false },
        { "one empty root", { "" }, false },
        { "empty root first", { "", "C:\\Program Files\\Orlvane Audio" }, true },
        { "root with a trailing backslash", { "C:\\Program Files\\Orlvane Audio\\" }, true },
        { "root written with forward slashes", { "C:/Program Files/Orlvane Audio" }, true },
        { "a deeper root", { "C:\\Program Files\\Orlvane Audio\\Other" }, false },
    };

    for (const auto& c : rootCases)
        EXPECT_EQ (dorva::isSafeUninstallerPath (inside, c.roots), c.expected) << c.name;
}

TEST (ValidationRules, UninstallerPathsBelowTheProgramRoots)
{
    const auto roots = dorva::allowedProgramRoots();
    ASSERT_EQ (roots.size(), 2);

    if (roots[0].isEmpty())
        GTEST_SKIP() << "this system has no Program Files folder";

    EXPECT_TRUE (roots[0].endsWith ("\\Orlvane Audio")) << roots[0];

    expectEach ("isSafeUninstallerPath", [&roots] (const juce::String& path)
                { return dorva::isSafeUninstallerPath (path, roots); },
                {
                    { roots[0] + "\\Pulse\\unins000.exe", true },
                    { roots[0] + "\\Pulse\\UNINSTALL.EXE", true },
                    { roots[0] + "\\Pulse\\setup.exe", false },
                    { roots[0].upToLastOccurrenceOf ("\\", false, false) + "\\Pulse\\unins000.exe", false },
                    { "C:\\Users\\Public\\Orlvane Audio\\Pulse\\unins000.exe", false },
                });
}
