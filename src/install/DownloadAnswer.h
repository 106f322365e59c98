#pragma once

#include "base/Product.h"
#include "base/Task.h"

#include <juce_core/juce_core.h>

// The rules of the server's download answer, before a single byte of the installer is fetched.
namespace dorva
{
/** A download answer as the rules left it: the task with the answer's fields copied in, and the
    user's words for why it was refused (empty when it was accepted). */
struct CheckedDownload
{
    Task task;
    juce::String failure;

    bool isAccepted() const { return failure.isEmpty(); }
};

/** The installed version an offer of the product is judged against: the version of its
    installed record when a receipt names it; empty when the product is unknown, not installed
    or known only from a manifest. */
juce::String receiptVersionOf (const Product* product);

/** The name under which a task's verified installer is kept: in the Downloads folder, which all
    products share, the product code, "_" and the answer's file name, so that two products
    offering the same file name never meet (a product code holds no "_", so no two codes and
    names give the same text, and a code that is a device name is no device as a prefix); the
    program's own installers alone fill the Updates folder and keep the answer's file name. */
juce::String storedInstallerName (const Task& task);

/** Copies the answer's "url", "sha256" (lower-cased), "size", "version", "signature",
    "signature_kid" and "name" into the task and checks them: the answer must name the task's
    product and the platform (when it names them at all) and be safe, its release signature must
    hold, and its version must be acceptable over the installed version (for a self-update
    task: newer than the running program). Pure; texts in the current language.
*/
CheckedDownload checkDownloadAnswer (const juce::var& answer,
                                     const Task& task,
                                     const juce::String& platform,
                                     const juce::String& installedVersion);
} // namespace dorva
