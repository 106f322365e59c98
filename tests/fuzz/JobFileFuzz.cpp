#include "base/ValidationRules.h"
#include "install/InstallerCommand.h"
#include "install/JobFile.h"
#include "install/JobStatus.h"

#include "FuzzInput.h"
#include "JsonChecks.h"

#include <cstddef>
#include <cstdint>

// The elevated runner reads a job file that the unelevated side wrote, so anyone who can write
// there writes what it reads: however deep it nests, whatever an item holds, an accepted one
// keeps the rules, and no command line built from it carries anything unsafe.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::jsonInputText (data, size);

    if (! input.has_value())
        return -1;

    const auto& text = *input;

    const auto json = dorva::fuzz::checkedParse (text);
    juce::Array<juce::var> items;

    if (const auto* list = json.getProperty ("items", {}).getArray())
        items = *list;
    else
        items.add (json);

    for (const auto& value : items)
    {
        const auto parsed = dorva::parseJobItem (value);

        if (parsed.code.isNotEmpty())
            continue;

        const auto& item = parsed.item;

        if (! dorva::isValidProductCode (item.product) || (item.uninstall && item.selfUpdate))
            __builtin_trap();

        if (item.uninstall)
        {
            if (item.file.isNotEmpty())
                __builtin_trap();

            continue;
        }

        if (! dorva::isPlainAbsolutePath (item.file) || ! dorva::hasExeExtension (item.file) || ! dorva::isSha256Hex (item.sha256)
            || item.size < 0 || item.signature.length() > 200 || (item.version.isNotEmpty() && ! dorva::isValidVersion (item.version)))
            __builtin_trap();

        if (! item.selfUpdate && (! dorva::isSafeFolderPath (item.orlvaneFolder) || (! item.standardVst3 && ! dorva::isSafeFolderPath (item.vst3Folder))))
            __builtin_trap();

        // the item's own file as the copy: a command line is either refused or safe
        const auto line = dorva::installerArguments (item.file, item, {});

        if (line.isNotEmpty() && (! dorva::isSafeFolderPath (item.file) || dorva::hasControlCharacters (line)))
            __builtin_trap();

        // the job file the queue writes reads back as the same item
        const auto back = dorva::parseJobItem (dorva::fuzz::checkedParse (dorva::jobFileText ("1", { item }))["items"][0]);

        if (back.code.isNotEmpty() || back.item.file != item.file || back.item.sha256 != item.sha256 || back.item.size != item.size
            || back.item.orlvaneFolder != item.orlvaneFolder || back.item.keyId != item.keyId)
            __builtin_trap();
    }

    if (const auto status = dorva::parseJobStatus (text))
    {
        const auto again = dorva::parseJobStatus (dorva::jobStatusText (status->current, status->codes, status->error));

        if (! again.has_value() || again->current != status->current || again->codes != status->codes || again->error != status->error)
            __builtin_trap();
    }

    return 0;
}
