#include "install/DownloadAnswer.h"

#include "base/JsonNumbers.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ReleaseSignature.h"
#include "base/ValidationRules.h"
#include "l10n/Translations.h"

namespace dorva
{
namespace
{
    bool isReceipt (InstalledSource source)
    {
        return source == InstalledSource::machineReceipt || source == InstalledSource::userReceipt;
    }

    /** A member the answer does not have is no contradiction; one it has must match. */
    bool matchesWhenPresent (const juce::var& answer, const juce::Identifier& member, const juce::String& expected)
    {
        const auto* object = answer.getDynamicObject();
        return object != nullptr && (! object->hasProperty (member) || jsonText (answer, member) == expected);
    }

    bool isSafeOffer (const Task& task, const juce::String& platform)
    {
        return isSafeUrl (task.url) && isSha256Hex (task.sha256) && task.size > 0 && isValidVersion (task.version)
               && isSafeInstallerName (task.fileName, platform);
    }
} // namespace

juce::String receiptVersionOf (const Product* product)
{
    if (product == nullptr || ! product->installed.has_value() || ! isReceipt (product->installed->source))
        return {};

    return product->installed->version;
}

juce::String storedInstallerName (const Task& task)
{
    return task.selfUpdate ? task.fileName : task.productCode + "_" + task.fileName;
}

CheckedDownload checkDownloadAnswer (const juce::var& answer,
                                     const Task& task,
                                     const juce::String& platform,
                                     const juce::String& installedVersion)
{
    CheckedDownload result { task, {} };
    auto& t = result.task;
    t.url = jsonText (answer, "url");
    t.sha256 = jsonText (answer, "sha256").toLowerCase();
    t.size = jsonInteger (answer.getProperty ("size", {}));
    t.version = jsonText (answer, "version");
    t.signature = jsonText (answer, "signature");
    t.keyId = jsonInt32 (answer.getProperty ("signature_kid", {}));
    t.fileName = jsonText (answer, "name");

    const auto consistent = matchesWhenPresent (answer, "product", t.productCode) && matchesWhenPresent (answer, "platform", platform);

    if (! consistent || ! isSafeOffer (t, platform))
        result.failure = tr ("The download address is not safe. Please try again later.");
    else if (! checkReleaseSignature (t.productCode, platform, t.version, t.sha256, t.size, t.signature, t.keyId))
        result.failure = tr ("The download has no valid Orlvane Audio signature, so it was not installed.");
    else if (! isAcceptableVersion (t.selfUpdate, t.version, programVersion, installedVersion))
        result.failure = tr ("The offered version is older than the one you have, so it was not installed.");

    return result;
}
} // namespace dorva
