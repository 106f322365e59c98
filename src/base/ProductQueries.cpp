#include "base/ProductQueries.h"

#include "base/ValidationRules.h"

#include <algorithm>

namespace dorva
{
namespace
{
    bool isDrive (const juce::String& piece)
    {
        return piece.length() == 2 && piece[1] == ':';
    }

    /** Pieces of a normalised path split at every backslash, keeping the empty ones that mark a
        leading root or network prefix. */
    juce::StringArray piecesOf (const juce::String& normalised)
    {
        juce::StringArray pieces;
        pieces.addTokens (normalised, "\\", {});

        // "C:\" names the same folder as "C:"
        while (pieces.size() > 1 && pieces[pieces.size() - 1].isEmpty())
            pieces.remove (pieces.size() - 1);

        return pieces;
    }

    bool sameRecord (const InstalledProduct& a, const InstalledProduct& b)
    {
        return a.source == b.source
               && a.product == b.product
               && a.name == b.name
               && a.version == b.version
               && a.installedAt == b.installedAt
               && a.components.getAllKeys() == b.components.getAllKeys()
               && a.components.getAllValues() == b.components.getAllValues()
               && a.uninstaller == b.uninstaller
               && a.valid == b.valid;
    }
} // namespace

juce::String normalisedFilePath (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    const auto slashed = path.replaceCharacter ('/', '\\');
    const bool network = slashed.startsWith ("\\\\") && slashed[2] != '\\' && slashed[2] != 0;
    const bool rooted = ! network && slashed.startsWithChar ('\\');

    // the empty pieces of doubled separators left out in one pass: removing them one by one
    // moves the pieces after each, which a hostile path of many separators makes quadratic
    juce::StringArray given;

    for (const auto& piece : juce::StringArray::fromTokens (slashed, "\\", {}))
        if (piece.isNotEmpty())
            given.add (piece);

    const bool drive = ! network && ! rooted && ! given.isEmpty() && isDrive (given[0]);
    const int anchored = network ? 2 : (drive ? 1 : 0);
    const bool absolute = network || rooted || drive;

    juce::StringArray kept;

    for (const auto& piece : given)
    {
        if (piece == ".")
            continue;

        if (piece == "..")
        {
            if (kept.size() > anchored && kept[kept.size() - 1] != "..")
                kept.remove (kept.size() - 1);
            else if (! absolute)
                kept.add (piece);

            continue;
        }

        kept.add (piece);
    }

    auto result = kept.joinIntoString ("\\");

    // a network prefix without a server name is no more than a root
    if (network && ! kept.isEmpty())
        return "\\\\" + result;

    if (rooted || network)
        return "\\" + result;

    // a drive's root keeps its separator: "C:" alone means the drive's current folder
    if (drive && kept.size() == 1 && slashed.length() > 2)
        return result + "\\";

    return result;
}

bool liesInsideRoots (const juce::String& path, const juce::StringArray& roots)
{
    const auto pieces = piecesOf (normalisedFilePath (path));

    for (const auto& root : roots)
    {
        if (root.isEmpty())
            continue;

        const auto rootPieces = piecesOf (normalisedFilePath (root));

        if (rootPieces.isEmpty() || pieces.size() <= rootPieces.size())
            continue;

        bool inside = true;

        for (int i = 0; i < rootPieces.size() && inside; ++i)
            // Windows compares names without case; only ASCII letters are folded, so that no
            // locale decides a path test
            inside = equalsAsciiIgnoreCase (pieces[i], rootPieces[i]);

        if (inside)
            return true;
    }

    return false;
}

juce::String vst3Path (const InstalledProduct& record)
{
    return normalisedFilePath (record.components.getValue ("vst3", {}));
}

juce::String standalonePath (const InstalledProduct& record)
{
    for (const auto* kind : { "app", "standalone" })
    {
        const auto path = normalisedFilePath (record.components.getValue (kind, {}));

        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return path;
    }

    return {};
}

bool hasUpdate (const Product& product)
{
    if (! product.installed.has_value() || ! product.release.has_value())
        return false;

    const auto& release = *product.release;
    const auto installedVersion = product.installed->source == InstalledSource::manifest ? juce::String()
                                                                                         : product.installed->version;

    if (isNewerVersion (release.version, installedVersion))
        return true;

    // a new build of the same three-part version, told apart by its installer; hexadecimal
    // digits name the same hash in either case
    const auto pieces = release.version.isEmpty() ? 0 : release.version.retainCharacters (".").length() + 1;

    return product.installedByDorva.isNotEmpty()
           && release.fileSha256.isNotEmpty()
           && ! product.installedByDorva.equalsIgnoreCase (release.fileSha256)
           && compareVersions (release.version, installedVersion) >= 0
           && pieces > 3;
}

bool sameInstalledProducts (const InstalledProducts& a, const InstalledProducts& b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (const auto& x, const auto& y)
                          { return x.first == y.first && sameRecord (x.second, y.second); });
}
} // namespace dorva
