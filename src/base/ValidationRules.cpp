#include "ValidationRules.h"

#include "BuildConfig.h"

#include <limits>

namespace dorva
{
namespace
{
    juce::juce_wchar asciiLower (juce::juce_wchar c) noexcept
    {
        return (c >= 'A' && c <= 'Z') ? (juce::juce_wchar) (c + ('a' - 'A')) : c;
    }

    juce::String toAsciiLowerCase (const juce::String& text)
    {
        juce::String result;
        result.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            result += asciiLower (p.getAndAdvance());

        return result;
    }

    bool startsWithAsciiIgnoreCase (const juce::String& text, const juce::String& prefix)
    {
        const auto length = prefix.length();
        return text.length() >= length && equalsAsciiIgnoreCase (text.substring (0, length), prefix);
    }

    bool endsWithAsciiIgnoreCase (const juce::String& text, const juce::String& suffix)
    {
        const auto length = suffix.length();
        const auto textLength = text.length();
        return textLength >= length && equalsAsciiIgnoreCase (text.substring (textLength - length), suffix);
    }

    bool isAsciiLetter (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }

    /** Splits at every one of the separator characters, keeping empty pieces; an empty text has
    no pieces at all.
*/
    juce::StringArray splitKeepingEmpty (const juce::String& text, const juce::String& separators)
    {
        juce::StringArray pieces;

        if (text.isEmpty())
            return pieces;

        // each piece is taken whole from the text (paths are split for every receipt a scan reads)
        auto start = text.getCharPointer();

        for (auto p = start;;)
        {
            const auto here = p;
            const auto c = p.getAndAdvance();

            if (c == 0 || separators.containsChar (c))
            {
                pieces.add (juce::String (start, here));

                if (c == 0)
                    return pieces;

                start = p;
            }
        }
    }

    /** A run of decimal digits as a number, saturating rather than overflowing. Reading stops at
    the first non-digit; an empty text reads 0.
*/
    std::uint64_t leadingDigitsValue (const juce::String& piece)
    {
        constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
        std::uint64_t value = 0;

        for (auto p = piece.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c < '0' || c > '9')
                break;

            const auto digit = (std::uint64_t) (c - '0');

            if (value > (largest - digit) / 10)
                return largest;

            value = value * 10 + digit;
        }

        return value;
    }
} // namespace

bool equalsAsciiIgnoreCase (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();

    for (;;)
    {
        const auto c = p.getAndAdvance(), d = q.getAndAdvance();

        if (asciiLower (c) != asciiLower (d))
            return false;

        if (c == 0)
            return true;
    }
}

bool isValidProductCode (const juce::String& code)
{
    const auto length = code.length();
    return length >= 1 && length <= 64 && code.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
}

bool isValidVersion (const juce::String& version)
{
    const auto length = version.length();
    return length >= 1 && length <= 32
           && version.containsOnly ("0123456789.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-");
}

bool isSha256Hex (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

std::int32_t compareVersions (const juce::String& a, const juce::String& b)
{
    const auto piecesOfA = splitKeepingEmpty (a.retainCharacters ("0123456789."), ".");
    const auto piecesOfB = splitKeepingEmpty (b.retainCharacters ("0123456789."), ".");
    const auto count = juce::jmax (piecesOfA.size(), piecesOfB.size());

    for (int i = 0; i < count; ++i)
    {
        // a missing piece is an empty one, which reads 0
        const auto x = leadingDigitsValue (piecesOfA[i]);
        const auto y = leadingDigitsValue (piecesOfB[i]);

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

bool isNewerVersion (const juce::String& offered, const juce::String& current)
{
    if (offered.isEmpty())
        return false;

    if (current.isEmpty())
        return true;

    const auto offeredPieces = splitKeepingEmpty (offered, ".").size();

    if (offeredPieces > 3)
        return compareVersions (offered, current) > 0;

    auto currentPieces = splitKeepingEmpty (current, ".");
    currentPieces.removeRange (juce::jmax (offeredPieces, 1), currentPieces.size());
    return compareVersions (offered, currentPieces.joinIntoString (".")) > 0;
}

bool isAcceptableVersion (bool isSelfUpdate,
                          const juce::String& offered,
                          const juce::String& runningVersion,
                          const juce::String& installedVersion)
{
    if (! isValidVersion (offered))
        return false;

    if (isSelfUpdate)
        return isNewerVersion (offered, runningVersion);

    return installedVersion.isEmpty() || compareVersions (offered, installedVersion) >= 0;
}

bool hasControlCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 32 || c == 127)
            return true;
    }

    return false;
}

juce::String hostOfUrl (const juce::String& url)
{
    const auto schemeEnd = url.indexOf ("://");

    if (schemeEnd < 0)
        return {};

    const auto scheme = toAsciiLowerCase (url.substring (0, schemeEnd));

    if (scheme != "https" && scheme != "http")
        return {};

    if (hasControlCharacters (url) || url.containsAnyOf (" \\\t"))
        return {};

    const auto authority = url.substring (schemeEnd + 3)
                               .upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);

    if (authority.isEmpty() || authority.containsChar ('@'))
        return {};

    const auto isPort = [] (const juce::String& port)
    { return port.isNotEmpty() && port.length() <= 5 && port.containsOnly ("0123456789"); };

    juce::String host;

    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');

        if (close < 0)
            return {};

        // an address literal, then nothing but the port: "[::1]evil.example" would otherwise
        // be read as a loopback host by this check and as another host by a browser
        const auto address = authority.substring (1, close);
        const auto rest = authority.substring (close + 1);

        if (address.isEmpty() || ! address.containsOnly ("0123456789abcdefABCDEF:."))
            return {};

        if (rest.isNotEmpty() && ! (rest.startsWithChar (':') && isPort (rest.substring (1))))
            return {};

        host = authority.substring (0, close + 1);
    }
    else if (authority.containsChar (':'))
    {
        const auto colon = authority.lastIndexOfChar (':');

        if (! isPort (authority.substring (colon + 1)))
            return {};

        host = authority.substring (0, colon);
    }
    else
    {
        host = authority;
    }

    if (host.isEmpty() || host.startsWithChar ('.') || host.endsWithChar ('.'))
        return {};

    if (! host.startsWithChar ('[')
        && ! host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
        return {};

    return toAsciiLowerCase (host);
}

bool isSafeUrl (const juce::String& url)
{
    return hostOfUrl (url).isNotEmpty() && startsWithAsciiIgnoreCase (url, "https://");
}

bool isVendorUrl (const juce::String& url)
{
    return isVendorUrl (url, buildconfig::vendorDomain);
}

bool isVendorUrl (const juce::String& url, const juce::String& vendorDomain)
{
    if (! startsWithAsciiIgnoreCase (url, "https://"))
        return false;

    const auto host = hostOfUrl (url);
    return host.isNotEmpty() && (host == vendorDomain || host.endsWith ("." + vendorDomain));
}

bool isWindowsDeviceName (const juce::String& name)
{
    // Windows looks at the name before its first dot, without the blanks that end it
    const auto base = name.upToFirstOccurrenceOf (".", false, false).trimCharactersAtEnd (" ");

    for (const auto* device : { "CON", "PRN", "AUX", "NUL" })
        if (equalsAsciiIgnoreCase (base, device))
            return true;

    return base.length() == 4 && (startsWithAsciiIgnoreCase (base, "COM") || startsWithAsciiIgnoreCase (base, "LPT"))
           && juce::CharacterFunctions::isDigit (base[3]) && base[3] <= '9';
}

bool isSafeInstallerName (const juce::String& name, const juce::String& platform)
{
    if (platform != "windows")
        return false;

    const juce::String suffix (".exe");
    const auto length = name.length();

    if (length == 0 || length > 128 || name.contains (".."))
        return false;

    if (name.startsWithChar ('.') || name.startsWithChar (' ') || name.endsWithChar ('.') || name.endsWithChar (' '))
        return false;

    if (! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._- ()+"))
        return false;

    if (isWindowsDeviceName (name))
        return false;

    return length > suffix.length() && endsWithAsciiIgnoreCase (name, suffix);
}

bool isPlainAbsolutePath (const juce::String& path)
{
    if (path.isEmpty() || path.length() > 260 || hasControlCharacters (path))
        return false;

    if (path.startsWith ("\\\\") || path.startsWith ("//"))
        return false;

    if (path.length() < 3 || ! isAsciiLetter (path[0]) || path[1] != ':' || path[2] != '\\')
        return false;

    if (path.containsChar ('/'))
        return false;

    return ! splitKeepingEmpty (path, "\\/").contains ("..");
}

bool isSafeFolderPath (const juce::String& path)
{
    return isPlainAbsolutePath (path)
           && path.length() <= 240
           && ! path.containsAnyOf ("\"%<>|*?")
           && ! path.endsWithChar ('\\')
           && ! path.endsWithChar ('/');
}

bool isSafeUninstallerPath (const juce::String& path, const juce::StringArray& roots)
{
    if (! isSafeFolderPath (path))
        return false;

    const auto fileName = path.fromLastOccurrenceOf ("\\", false, false);
    const auto extension = fileName.containsChar ('.') ? fileName.fromLastOccurrenceOf (".", false, false)
                                                       : juce::String();

    if (! startsWithAsciiIgnoreCase (fileName, "unins") || ! equalsAsciiIgnoreCase (extension, "exe"))
        return false;

    const auto components = splitKeepingEmpty (path, "\\");

    for (const auto& root : roots)
    {
        if (root.isEmpty())
            continue;

        auto rootComponents = splitKeepingEmpty (root, "\\/");

        // "C:\Program Files\" names the same folder as "C:\Program Files"
        while (! rootComponents.isEmpty() && rootComponents[rootComponents.size() - 1].isEmpty())
            rootComponents.remove (rootComponents.size() - 1);

        if (rootComponents.isEmpty() || components.size() <= rootComponents.size())
            continue;

        bool inside = true;

        for (int i = 0; i < rootComponents.size() && inside; ++i)
            inside = equalsAsciiIgnoreCase (components[i], rootComponents[i]);

        if (inside)
            return true;
    }

    return false;
}
} // namespace dorva
