#pragma once

#include "install/JobTypes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The job file: what the desktop program hands to the elevated runner. The runner trusts none of
// it, so every item is validated again on its side with the same rules.
namespace dorva
{
/** A job holds at most this many items. */
inline constexpr int maxJobItems = 64;

/** A job file is at most this many bytes. */
inline constexpr juce::int64 maxJobFileBytes = 1048576;

/** parseJobItem's answer: an empty code and the item read back, or the first validation code
    that failed ("bad_product", "bad_file", "bad_sha256", "bad_size", "bad_version",
    "bad_signature", "bad_folder" or "bad_uninstaller"). "bad_product" is also the answer for a
    code that does not fit the item's role: a self-update of any code but the program's own, or
    a product install or uninstall of the program's own code. */
struct ParsedJobItem
{
    juce::String code;
    JobItem item;
};

/** Reads one item of a job file and validates it. Paths are kept in their normalised form;
    an uninstall item keeps only its product code, and a self-update item no folders. */
ParsedJobItem parseJobItem (const juce::var& json);

/** The JSON object of one item, members in the order of the job file. */
juce::var jobItemToJson (const JobItem& item);

/** 1 to 40 characters of "0123456789abcdef-". */
bool isValidJobId (const juce::String& id);

/** The whole job file: {"id", "items"} laid out over several lines, numbers with at most 15
    decimal places, CR LF line ends. Written as UTF-8 without byte-order mark. */
juce::String jobFileText (const juce::String& id, const std::vector<JobItem>& items);

/** Whether a path names a file with the extension "exe", in any letter case. */
bool hasExeExtension (const juce::String& path);
} // namespace dorva
