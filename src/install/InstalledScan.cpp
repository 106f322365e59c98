#include "install/InstalledScan.h"

#include "base/ChosenFolders.h"
#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/ValidationRules.h"
#include "platform/FileOwner.h"
#include "platform/KnownFolders.h"

namespace dorva
{
namespace
{
    constexpr const char* productCodeCharacters = "abcdefghijklmnopqrstuvwxyz0123456789-";

    bool isAppKind (const juce::String& kind)
    {
        return equalsAsciiIgnoreCase (kind, "app") || equalsAsciiIgnoreCase (kind, "standalone");
    }

    juce::File vendorInstalledFolderIn (platform::KnownFolder root)
    {
        const auto path = platform::knownFolderPath (root);

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return {};

        return juce::File (path).getChildFile ("Orlvane Audio").getChildFile ("Installed");
    }

    juce::String readManifestText (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        juce::FileInputStream in (file);

        // the size was checked before, but the file may have grown since
        if (! in.openedOk() || in.readIntoMemoryBlock (bytes, maxManifestBytes) == 0)
            return {};

        // a UTF-8 or UTF-16 byte-order mark is read as one
        return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()).substring (0, (int) maxManifestBytes);
    }
} // namespace

InstalledProduct parseInstalledRecord (const juce::String& text, const juce::StringArray& roots, InstalledSource source)
{
    InstalledProduct record;
    record.source = source;

    // JUCE's parser reads on past the end of a text that stops right after a "-"; a JSON object
    // ends with "}" in any case
    const auto trimmed = text.trim();

    if (! trimmed.startsWithChar ('{') || ! trimmed.endsWithChar ('}'))
        return record;

    const auto json = parseJson (trimmed);

    if (! isJsonObject (json))
        return record;

    record.product = jsonText (json, "product").trim();
    record.name = jsonText (json, "name");
    record.version = jsonText (json, "version").trim();
    record.installedAt = jsonText (json, "installed_at");

    if (source == InstalledSource::machineReceipt)
    {
        const auto uninstall = jsonText (json, "uninstall");

        if (uninstall.isNotEmpty() && isAbsoluteWindowsPath (uninstall))
        {
            const auto normalised = normalisedFilePath (uninstall);

            if (roots.isEmpty() || liesInsideRoots (normalised, roots))
                record.uninstaller = normalised;
        }
    }

    if (source != InstalledSource::manifest)
    {
        if (auto* components = json["components"].getDynamicObject())
        {
            for (const auto& member : components->getProperties())
            {
                const auto kind = member.name.toString();
                const auto path = jsonText (member.value);

                if (path.isEmpty() || ! isPlainAbsolutePath (path))
                    continue;

                // kinds compare without case, so "App" is an application as much as "app"
                if (isAppKind (kind) && ! roots.isEmpty() && ! liesInsideRoots (path, roots))
                    continue;

                record.components.set (kind, path);
            }
        }
    }
    else if (! isValidVersion (record.version))
    {
        return record;
    }

    record.valid = record.product.isNotEmpty()
                   && record.product.containsOnly (productCodeCharacters)
                   && record.version.isNotEmpty();
    return record;
}

ReceiptTexts readReceipts (platform::RegistryHive hive)
{
    ReceiptTexts receipts;
    const juce::String key (receiptsKey);

    for (const auto& code : platform::registrySubkeyNames (hive, key, maxReceiptIndexes, receiptNameBufferChars))
    {
        if (! isValidProductCode (code))
            continue;

        const auto text = platform::readRegistryString (hive, key + "\\" + code, "receipt", maxReceiptBytes);

        if (text.has_value() && text->isNotEmpty())
            receipts[code] = *text;
    }

    return receipts;
}

juce::Array<juce::File> manifestFolders()
{
    return { vendorInstalledFolderIn (platform::KnownFolder::programData),
             vendorInstalledFolderIn (platform::KnownFolder::roamingAppData) };
}

bool isTrustedOwnerSid (const juce::String& sid)
{
    return sid == "S-1-5-32-544" // BUILTIN\Administrators
           || sid == "S-1-5-18" // LocalSystem
           || sid == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"; // TrustedInstaller
}

bool isOwnedByTrustedAccount (const juce::File& file)
{
    if (file == juce::File())
        return false;

    const auto owner = platform::fileOwnerSid (file.getFullPathName());
    return owner.has_value() && isTrustedOwnerSid (*owner);
}

std::vector<ManifestText> readManifests (const juce::Array<juce::File>& folders)
{
    std::vector<ManifestText> manifests;
    int listed = 0;

    for (int index = 0; index < folders.size(); ++index)
    {
        const auto& folder = folders.getReference (index);

        if (folder == juce::File() || ! folder.isDirectory())
            continue;

        // anyone may create files in the common folder: only those of a trusted owner count
        const bool common = index == 0;
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.json");
        files.sort();

        for (const auto& file : files)
        {
            if (++listed > maxManifestFiles)
                return manifests;

            const auto code = file.getFileNameWithoutExtension();

            if (file.getSize() > maxManifestBytes || ! isValidProductCode (code))
                continue;

            if (common && ! isOwnedByTrustedAccount (file))
                continue;

            auto text = readManifestText (file);

            if (text.isNotEmpty())
                manifests.push_back ({ code, std::move (text) });
        }
    }

    return manifests;
}

InstalledProducts combineInstalled (const ReceiptTexts& machine,
                                    const ReceiptTexts& user,
                                    const std::vector<ManifestText>& manifests,
                                    const juce::StringArray& roots)
{
    InstalledProducts installed;

    const std::pair<const ReceiptTexts*, InstalledSource> hives[] = { { &machine, InstalledSource::machineReceipt },
                                                                      { &user, InstalledSource::userReceipt } };

    for (const auto& [receipts, source] : hives)
    {
        for (const auto& [code, text] : *receipts)
        {
            if (installed.count (code) != 0)
                continue;

            auto record = parseInstalledRecord (text, roots, source);

            if (record.valid && record.product == code)
                installed.emplace (code, std::move (record));
        }
    }

    InstalledProducts newestManifests;

    for (const auto& manifest : manifests)
    {
        auto record = parseInstalledRecord (manifest.text, roots, InstalledSource::manifest);

        if (! record.valid || record.product != manifest.code)
            continue;

        const auto known = newestManifests.find (manifest.code);

        if (known == newestManifests.end())
            newestManifests.emplace (manifest.code, std::move (record));
        else if (compareVersions (record.version, known->second.version) > 0)
            known->second = std::move (record);
    }

    for (auto& [code, record] : newestManifests)
        if (installed.count (code) == 0)
            installed.emplace (code, std::move (record));

    return installed;
}

InstalledProducts scanInstalled()
{
    return combineInstalled (readReceipts (platform::RegistryHive::localMachine),
                             readReceipts (platform::RegistryHive::currentUser),
                             readManifests (manifestFolders()),
                             allowedProgramRoots());
}

} // namespace dorva
