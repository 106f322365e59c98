#pragma once

#include "base/InstalledProduct.h"
#include "base/Product.h"
#include "base/ProductQueries.h"
#include "platform/Registry.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// What is installed, read back from the traces the vendor's installers leave: receipts in the
// registry and manifest files. Nothing here reports errors: a trace that cannot be read or
// breaks a rule is skipped, and the product is then simply not installed as far as the program
// is concerned.
namespace dorva
{
/** The registry key, under both hives, whose subkeys are the receipts by product code. */
inline constexpr const char* receiptsKey = "Software\\Orlvane Audio\\Installed";

/** The limits that keep a scan short. */
inline constexpr int maxReceiptIndexes = 1024;
inline constexpr int receiptNameBufferChars = 127;
inline constexpr size_t maxReceiptBytes = 262144;
inline constexpr int maxManifestFiles = 256;
inline constexpr juce::int64 maxManifestBytes = 65536;

/** Receipt texts by product code. */
using ReceiptTexts = std::map<juce::String, juce::String>;

/** One manifest file's text, with the product code its file name gives. */
struct ManifestText
{
    juce::String code;
    juce::String text;
};

/** Parses one receipt or manifest. Uninstallers (machine receipts only) and "app" and
    "standalone" components (receipts only) are kept only when they lie inside one of the roots,
    unless the list is empty; a manifest's version must be a valid version. Anything that is not
    a JSON object gives a record that is not valid. */
InstalledProduct parseInstalledRecord (const juce::String& text, const juce::StringArray& roots, InstalledSource source);

/** The non-empty receipt texts of one hive (local machine or current user), 64-bit view, by
    subkey name; subkeys whose name is not a product code are skipped. */
ReceiptTexts readReceipts (platform::RegistryHive hive);

/** "Orlvane Audio\Installed" in the common application data folder, then in the user's roaming
    application data folder. An entry is juce::File() when the system has no such folder. */
juce::Array<juce::File> manifestFolders();

/** Whether a security identifier names an account that ordinary users cannot act as: the
    built-in Administrators group, LocalSystem or the TrustedInstaller service. */
bool isTrustedOwnerSid (const juce::String& sid);

/** Whether the file's owner is a trusted account; an owner that cannot be read is not. */
bool isOwnedByTrustedAccount (const juce::File& file);

/** The manifests of the two folders as the scan reads them: at most the first 256 "*.json"
    files over both folders (each folder in file-name order), skipping files larger than 65536
    bytes, files whose name is not a product code and, in the common folder, files whose owner
    is not trusted. */
std::vector<ManifestText> readManifests (const juce::Array<juce::File>& folders);

/** One map from the traces: machine receipts win over user receipts of the same product, and
    receipts over manifests; among manifests of one product the newer version wins, the first
    one on equal versions. Records that are not valid or name another product than their
    receipt key or file are left out. */
InstalledProducts combineInstalled (const ReceiptTexts& machine,
                                    const ReceiptTexts& user,
                                    const std::vector<ManifestText>& manifests,
                                    const juce::StringArray& roots);

/** Everything installed on this computer, by code, from both hives' receipts and the manifest
    folders, with allowedProgramRoots as the roots. */
InstalledProducts scanInstalled();

} // namespace dorva
