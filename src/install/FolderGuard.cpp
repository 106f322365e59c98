#include "install/FolderGuard.h"

#include "base/JsonParse.h"
#include "base/JsonText.h"
#include "base/ValidationRules.h"
#include "install/InstalledScan.h"
#include "install/InstallerRunner.h"
#include "platform/FileIdentity.h"
#include "platform/FileOwner.h"
#include "platform/FolderHold.h"
#include "platform/Registry.h"
#include "platform/SecuredFolder.h"

#include <vector>

namespace dorva
{
namespace
{
    using platform::RegistryHive;

    constexpr const char* securedKey = "Software\\Orlvane Audio\\Runner\\Secured";
    constexpr const char* foldersKey = "Software\\Orlvane Audio\\Runner\\Folders";
    constexpr int maxEntriesBelow = 100000;

    /** "C:\a\b" gives "C:\", "C:\a", "C:\a\b". */
    juce::StringArray partsOf (const juce::String& normalised)
    {
        juce::StringArray parts;
        const auto pieces = juce::StringArray::fromTokens (normalised, "\\", "");
        juce::String path;

        for (int i = 0; i < pieces.size(); ++i)
        {
            if (pieces[i].isEmpty())
                return {};

            path = i == 0 ? pieces[i] + "\\" : (i == 1 ? path : path + "\\") + pieces[i];
            parts.add (path);
        }

        return parts;
    }

    /** No link, junction or other reparse point anywhere below the folder. */
    bool hasNoLinksBelow (const juce::String& folder, int& budget)
    {
        for (const auto& child : juce::File (folder).findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            if (--budget < 0)
                return false;

            const auto attributes = platform::fileAttributes (child.getFullPathName());

            if (! attributes.has_value() || attributes->reparsePoint)
                return false;

            if (attributes->directory && ! hasNoLinksBelow (child.getFullPathName(), budget))
                return false;
        }

        return true;
    }

    const char* kindName (TargetFolder kind)
    {
        return kind == TargetFolder::vendor ? "vendor" : "vst3";
    }
} // namespace

bool recordSecuredFolder (const juce::String& path, const juce::String& identity)
{
    return identity.containsOnly ("0123456789abcdef-") && identity.isNotEmpty()
           && platform::writeRegistryString (RegistryHive::localMachine, juce::String (securedKey) + "\\" + identity, "path", path);
}

bool isRecordedSecuredFolder (const juce::String& path, const juce::String& identity)
{
    if (identity.isEmpty() || ! identity.containsOnly ("0123456789abcdef-"))
        return false;

    const auto recorded = platform::readRegistryString (RegistryHive::localMachine, juce::String (securedKey) + "\\" + identity, "path", 4096);
    return recorded.has_value() && equalsAsciiIgnoreCase (*recorded, path);
}

void recordProductFolder (const juce::String& product, const juce::String& folder, TargetFolder kind)
{
    if (! isValidProductCode (product) || folder.isEmpty())
        return;

    for (const auto& known : productFoldersOf (product))
        if (known.kind == kind && equalsAsciiIgnoreCase (known.path, folder))
            return;

    const auto key = juce::String (foldersKey) + "\\" + product;
    auto list = parseJson (platform::readRegistryString (RegistryHive::localMachine, key, "folders", 65536).value_or ("[]"));

    if (! list.isArray())
        list = juce::Array<juce::var>();

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("path", folder);
    entry->setProperty ("kind", kindName (kind));
    list.append (juce::var (entry));
    platform::writeRegistryString (RegistryHive::localMachine, key, "folders", juce::JSON::toString (list, true));
}

std::vector<ProductFolder> productFoldersOf (const juce::String& product)
{
    std::vector<ProductFolder> folders;

    if (! isValidProductCode (product))
        return folders;

    const auto list = parseJson (platform::readRegistryString (RegistryHive::localMachine, juce::String (foldersKey) + "\\" + product, "folders", 65536).value_or ("[]"));

    if (const auto* entries = list.getArray())
        for (const auto& e : *entries)
            if (const auto path = jsonText (e, "path"); path.isNotEmpty())
                folders.push_back ({ path, jsonText (e, "kind") == "vst3" ? TargetFolder::vst3 : TargetFolder::vendor });

    return folders;
}

//==============================================================================
struct FolderGuard::Holds
{
    std::vector<std::unique_ptr<platform::HeldFolder>> folders;
};

FolderGuard::FolderGuard (const SystemFolders& s, bool createMissing, juce::String userSid)
    : system (s)
    , create (createMissing)
    , user (std::move (userSid))
    , holds (std::make_unique<Holds>())
{
}

FolderGuard::~FolderGuard() = default;

bool FolderGuard::secure (const juce::String& folder, TargetFolder kind)
{
    const auto path = normalisedFilePath (folder);

    if (! isPermittedTargetFolder (path, kind, system))
        return false;

    const auto parts = partsOf (path);
    bool secured = false;
    juce::String identity;

    for (const auto& part : parts)
    {
        auto attributes = platform::fileAttributes (part);

        if (! attributes.has_value())
        {
            // what is missing the runner makes itself, so that the user never could write there
            if (! create || ! platform::createSecuredFolder (part, targetFolderSddl))
                return false;

            auto held = platform::holdFolder (part);

            if (held == nullptr || ! matchesFinalPath (part, held->finalPath()) || ! recordSecuredFolder (part, held->identity()))
                return false;

            holds->folders.push_back (std::move (held));
            secured = true;
            continue;
        }

        // a drive root may show as a reparse point (a volume's mount); its handle tells
        if (! attributes->directory || (attributes->reparsePoint && part != parts[0]))
            return false;

        auto held = platform::holdFolder (part);

        // by the handle now held: the final path shows a link or short name on the way
        if (held == nullptr || ! matchesFinalPath (part, held->finalPath()))
            return false;

        if (isRecordedSecuredFolder (part, held->identity()) || isInSystemProtectedFolder (part, system))
            secured = true;

        identity = held->identity();
        holds->folders.push_back (std::move (held));
    }

    if (parts.isEmpty())
        return false;

    int budget = maxEntriesBelow;

    if (secured)
        return hasNoLinksBelow (path, budget);

    // the user's own folder that the job names (chosen on another drive, or made by an older
    // version): taken over only when nothing below it is a link, and recorded only once nothing
    // below it is one still; its parents stay as they are, but held
    if (! create || user.isEmpty() || platform::fileOwnerSid (path) != std::optional<juce::String> (user) || ! hasNoLinksBelow (path, budget)
        || ! platform::takeOverFolder (path, targetFolderSddl))
        return false;

    budget = maxEntriesBelow;
    return hasNoLinksBelow (path, budget) && recordSecuredFolder (path, identity);
}
} // namespace dorva
