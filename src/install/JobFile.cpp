#include "install/JobFile.h"

#include "BuildConfig.h"
#include "base/JsonNumbers.h"
#include "base/JsonText.h"
#include "base/ValidationRules.h"
#include "install/InstalledScan.h"

namespace dorva
{
namespace
{
    juce::String textOf (const juce::var& item, const char* member)
    {
        return jsonText (item, member);
    }

    bool flagOf (const juce::var& item, const char* member)
    {
        return (bool) item.getProperty (member, {});
    }

    ParsedJobItem refused (const char* code)
    {
        return { code, {} };
    }
} // namespace

bool hasExeExtension (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("\\", false, false);
    const auto dot = name.lastIndexOfChar ('.');
    return dot >= 0 && name.substring (dot + 1).equalsIgnoreCase ("exe");
}

bool isValidJobId (const juce::String& id)
{
    return id.length() >= 1 && id.length() <= 40 && id.containsOnly ("0123456789abcdef-");
}

ParsedJobItem parseJobItem (const juce::var& json)
{
    ParsedJobItem result;
    auto& item = result.item;

    item.product = textOf (json, "product");

    if (! isValidProductCode (item.product))
        return refused ("bad_product");

    item.uninstall = flagOf (json, "uninstall");
    item.selfUpdate = flagOf (json, "dorva_update");

    if (item.uninstall && item.selfUpdate)
        return refused ("bad_uninstaller");

    // the roles never mix: the program's own installer is run only as its update (the switches
    // that let it close the program, the version newer than the running one), and a product's
    // installer never so
    if (item.selfUpdate != (item.product == juce::String (buildconfig::programCode)))
        return refused ("bad_product");

    if (item.uninstall)
    {
        // the runner takes the uninstaller from the machine receipt, never from the job
        JobItem removal;
        removal.product = item.product;
        removal.uninstall = true;
        return { {}, removal };
    }

    const auto file = textOf (json, "file");
    item.file = normalisedFilePath (file);

    if (! isPlainAbsolutePath (file) || ! isPlainAbsolutePath (item.file) || ! hasExeExtension (item.file))
        return refused ("bad_file");

    item.sha256 = textOf (json, "sha256").toLowerCase();

    if (! isSha256Hex (item.sha256))
        return refused ("bad_sha256");

    item.size = jsonInteger (json.getProperty ("size", {}));

    if (item.size < 0)
        return refused ("bad_size");

    item.version = textOf (json, "version");

    if (item.version.isNotEmpty() && ! isValidVersion (item.version))
        return refused ("bad_version");

    item.signature = textOf (json, "signature");

    if (item.signature.length() > 200)
        return refused ("bad_signature");

    item.keyId = jsonInt32 (json.getProperty ("signature_kid", {}));

    if (item.selfUpdate)
        return result;

    item.orlvaneFolder = normalisedFilePath (textOf (json, "orlvane_folder"));

    if (! isSafeFolderPath (item.orlvaneFolder))
        return refused ("bad_folder");

    item.standardVst3 = flagOf (json, "standard_vst3");
    item.vst3Folder = normalisedFilePath (textOf (json, "vst3_folder"));

    if (! item.standardVst3 && ! isSafeFolderPath (item.vst3Folder))
        return refused ("bad_folder");

    return result;
}

juce::var jobItemToJson (const JobItem& item)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("product", item.product);
    object->setProperty ("file", item.file);
    object->setProperty ("sha256", item.sha256);
    object->setProperty ("size", item.size);
    object->setProperty ("version", item.version);
    object->setProperty ("signature", item.signature);
    object->setProperty ("signature_kid", (int) item.keyId);
    object->setProperty ("orlvane_folder", item.orlvaneFolder);
    object->setProperty ("vst3_folder", item.vst3Folder);
    object->setProperty ("standard_vst3", item.standardVst3);
    object->setProperty ("uninstall", item.uninstall);
    object->setProperty ("dorva_update", item.selfUpdate);
    return juce::var (object);
}

juce::String jobFileText (const juce::String& id, const std::vector<JobItem>& items)
{
    juce::Array<juce::var> list;

    for (const auto& item : items)
        list.add (jobItemToJson (item));

    auto* object = new juce::DynamicObject();
    object->setProperty ("id", id);
    object->setProperty ("items", list);

    const auto text = juce::JSON::toString (juce::var (object), false, 15);
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace dorva
