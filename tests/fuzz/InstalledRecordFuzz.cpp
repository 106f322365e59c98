#include "base/ValidationRules.h"
#include "install/InstalledByDorvaFile.h"
#include "install/InstalledScan.h"

#include "FuzzInput.h"
#include "JsonChecks.h"

#include <cstddef>
#include <cstdint>

// Receipts and manifests are written by installers, and manifests in the user's folder by
// anyone who can write there: whatever they hold, however deep it nests, a record keeps the
// discovery rules, and the path forms hold up.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::jsonInputText (data, size);

    if (! input.has_value())
        return -1;

    const auto& text = *input;
    dorva::fuzz::checkedParse (text);

    const juce::StringArray roots { "C:\\Program Files\\Orlvane Audio", "C:\\Program Files (x86)\\Orlvane Audio" };

    for (auto source : { dorva::InstalledSource::machineReceipt, dorva::InstalledSource::userReceipt, dorva::InstalledSource::manifest })
    {
        const auto r = dorva::parseInstalledRecord (text, roots, source);

        if (r.source != source)
            __builtin_trap();

        if (r.valid && (r.product.isEmpty() || ! r.product.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-") || r.version.isEmpty()))
            __builtin_trap();

        if (source == dorva::InstalledSource::manifest && (r.components.size() != 0 || (r.valid && ! dorva::isValidVersion (r.version))))
            __builtin_trap();

        if (r.uninstaller.isNotEmpty() && (source != dorva::InstalledSource::machineReceipt || ! dorva::liesInsideRoots (r.uninstaller, roots)))
            __builtin_trap();

        for (const auto* kind : { "app", "standalone" })
            if (r.components.containsKey (kind) && ! dorva::liesInsideRoots (r.components[kind], roots))
                __builtin_trap();

        for (const auto& path : r.components.getAllValues())
            if (! dorva::isPlainAbsolutePath (path))
                __builtin_trap();
    }

    // normalising is idempotent; checked over the first 4 KiB, longer than any real path: a whole
    // expanded text made an array of as many pieces as it has separators, twice per input (the
    // paths inside the records above are normalised whole)
    const auto normalised = dorva::normalisedFilePath (text.substring (0, 4096));

    if (dorva::normalisedFilePath (normalised) != normalised)
        __builtin_trap();

    dorva::InstalledHashes hashes;
    dorva::readInstalledByDorva (hashes, text);
    dorva::InstalledHashes again;
    dorva::readInstalledByDorva (again, dorva::installedByDorvaJson (hashes));

    // the saved form reads back as it was, apart from members without a name, which it leaves out
    hashes.erase (juce::String());

    if (again != hashes)
        __builtin_trap();

    return 0;
}
