#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The checks that everything the installation pipeline takes from outside passes through: the
// server's answers, the job file handed to the elevated runner, receipts and manifests. They are
// pure and keep no state, so both sides of the elevation apply them alike, on any thread.
//
// Case is ignored only where said, and then for ASCII letters alone: the C library's case mapping
// differs between platforms (and truncates to 16 bits on Windows), which must not decide a check.
namespace dorva
{
/** 1 to 64 characters, each one of "abcdefghijklmnopqrstuvwxyz0123456789-". */
bool isValidProductCode (const juce::String& code);

/** 1 to 32 characters: ASCII letters and digits and ".+-". */
bool isValidVersion (const juce::String& version);

/** Exactly 64 lower-case hexadecimal digits. */
bool isSha256Hex (const juce::String& text);

/** -1 if a is older than b, 0 if they are equal, 1 if a is newer.

    Only digits and dots count; the dot-separated pieces are compared as numbers from the left,
    missing and empty pieces reading 0, so "1.2" equals "1.2.0" and "1.10" is newer than "1.9".
    A piece too large for 64 bits reads as the largest 64-bit unsigned value.
*/
std::int32_t compareVersions (const juce::String& a, const juce::String& b);

/** Whether an offered version is an update over the current one. An offer of at most three
    pieces is compared with as many leading pieces of the current version, so a "1.0.1" release
    is newer than a running "1.0.0.4" and "1.0.0" is not.
*/
bool isNewerVersion (const juce::String& offered, const juce::String& current);

/** Whether a release may be installed: the program's own update must be newer than the running
    version; a product may be installed again at its installed version but never downgraded.
    An empty installed version means none is known.
*/
bool isAcceptableVersion (bool isSelfUpdate,
                          const juce::String& offered,
                          const juce::String& runningVersion,
                          const juce::String& installedVersion);

/** Equal when ASCII letters are compared without case (every other character exactly). */
bool equalsAsciiIgnoreCase (const juce::String& a, const juce::String& b);

/** True if any code point is below 32 or is 127. */
bool hasControlCharacters (const juce::String& text);

/** The lower-cased host of an http or https address, or an empty string when the address is not
    acceptable (user information, blanks, backslashes, a bad port, odd host characters...).
*/
juce::String hostOfUrl (const juce::String& url);

/** An https address with an acceptable host; plain http never passes. */
bool isSafeUrl (const juce::String& url);

/** An https address on the vendor's domain (configured at build time) or one of its sub-domains. */
bool isVendorUrl (const juce::String& url);

/** The same against a given domain. */
bool isVendorUrl (const juce::String& url, const juce::String& vendorDomain);

/** Whether Windows opens a device for a file of this name in any folder: CON, PRN, AUX, NUL,
    COM0 to COM9 or LPT0 to LPT9 in any letter case, before the first dot (whatever extension
    follows) and with any blanks between. */
bool isWindowsDeviceName (const juce::String& name);

/** A plain installer file name for the platform: at most 128 characters of letters, digits and
    "._- ()+", no "..", no leading or trailing dot or blank, not the name of a Windows device
    (with any extension), and the platform's installer suffix (".exe" for "windows", in any case)
    after at least one character. Any other platform word has no known suffix and is refused.
*/
bool isSafeInstallerName (const juce::String& name, const juce::String& platform);

/** A drive-letter path such as "C:\Program Files\x": at most 260 characters, no control
    characters, no forward slashes, no network or device prefix and no ".." piece.
*/
bool isPlainAbsolutePath (const juce::String& path);

/** A plain absolute path that may go onto a command line: at most 240 characters, none of
    the characters "%<>|*? and the double quote, and no trailing separator.
*/
bool isSafeFolderPath (const juce::String& path);

/** A safe folder path naming an "unins*.exe" file (in any case) that lies below one of the
    given roots. Path components are compared ignoring ASCII case; empty roots are skipped and
    an empty list refuses every path.
*/
bool isSafeUninstallerPath (const juce::String& path, const juce::StringArray& roots);

/** The folders below which the vendor's uninstallers and application components may lie:
    Program Files and Program Files (x86), each followed by "\Orlvane Audio", in that order.
*/
juce::StringArray allowedProgramRoots();
} // namespace dorva
