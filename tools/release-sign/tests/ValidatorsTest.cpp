// The vendor's tools check names by the program's own rules: what the server offers or
// release-sign signs must never be something the program refuses, nor the other way round.

#include "Validators.h"

#include "base/ValidationRules.h"

#include <gtest/gtest.h>

using namespace orlvane::vendor;

namespace
{
const std::string letters = "abcdefghijklmnopqrstuvwxyz";

// texts at and beyond the edges of the rules, each tried against every rule
const std::string samples[] = {
    "",
    "a",
    "aurora-reverb",
    "Aurora-Reverb",
    "aurora_reverb",
    "aurora reverb",
    "-",
    std::string (64, 'a'),
    std::string (65, 'a'),
    std::string (32, '1'),
    std::string (33, '1'),
    "2.1.0",
    "1.0.0.4",
    "2.1.0-beta+7",
    "2.1 beta",
    "2.1/0",
    "v2\n",
    "windows",
    "Windows",
    "win64",
    "win-64",
    std::string (64, 'f'),
    std::string (64, 'F'),
    std::string (63, '0'),
    std::string (64, 'g'),
    "AuroraReverb-2.1.0-Setup.exe",
    "Tidal Delay 3.0.1 Setup (x64).exe",
    "Setup+Extra.EXE",
    ".hidden.exe",
    "trailing .exe ",
    "a..b.exe",
    "..\\AuroraReverb.exe",
    "folder/Setup.exe",
    "Setup.exe.",
    "Setup%20.exe",
    letters + letters + letters + letters + "-" + std::string (123 - 4 * letters.size(), 'x') + ".exe",
    letters + letters + letters + letters + "-" + std::string (124 - 4 * letters.size(), 'x') + ".exe",
};

bool endsWithExe (const std::string& name)
{
    return name.size() > 4 && juce::String (name).endsWithIgnoreCase (".exe");
}
} // namespace

TEST (VendorValidators, AgreeWithTheProgramsRules)
{
    for (const auto& text : samples)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        const juce::String s (text);
        EXPECT_EQ (isProductCode (text), dorva::isValidProductCode (s));
        EXPECT_EQ (isVersion (text), dorva::isValidVersion (s));
        EXPECT_EQ (isLowerHex (text, 64), dorva::isSha256Hex (s));
        EXPECT_EQ (isMachineId (text), dorva::isSha256Hex (s)) << "a machine identifier has the form of a SHA-256";

        // the server serves files of any extension; for Windows the program wants an .exe
        EXPECT_EQ (isServableFileName (text) && endsWithExe (text), dorva::isSafeInstallerName (s, "windows"));
    }
}

TEST (VendorValidators, WordsAndNumbers)
{
    struct Case
    {
        std::string text;
        bool platform, digits5;
    };

    const Case cases[] = {
        { "windows", true, false },
        { "macos", true, false },
        { "win64", true, false },
        { "Windows", false, false },
        { "win-64", false, false },
        { std::string (32, 'w'), true, false },
        { std::string (33, 'w'), false, false },
        { "", false, false },
        { "8443", true, true },
        { "65535", true, true },
        { "123456", true, false },
        { "-1", false, false },
        { "+1", false, false },
        { " 1", false, false },
        { "1e3", true, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isPlatformWord (c.text), c.platform) << c.text;
        EXPECT_EQ (isDigits (c.text, 5), c.digits5) << c.text;
    }

    EXPECT_TRUE (onlyCharacters ("", "abc"));
    EXPECT_FALSE (onlyCharacters ("abcd", "abc"));
}
