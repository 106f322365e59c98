#pragma once

#include "base/InstalledProduct.h"
#include "base/Product.h"
#include "base/Settings.h"
#include "base/Task.h"
#include "install/JobFile.h"
#include "install/JobTypes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

// The unelevated half of an install job: the items made from the tasks, the job file handed to
// the elevated runner, its start through the shell and the codes it reports back.
namespace dorva
{
/** The status file is read this often while the runner works. */
inline constexpr int jobPollIntervalMs = 250;

/** The item that installs a verified download, with the user's effective folders. */
JobItem installItemFor (const Task& task, const Settings& settings);

/** The item that removes an installed product; its file is the record's uninstaller. */
JobItem uninstallItemFor (const Task& task, const InstalledProduct* record);

/** The item that runs the program's own new installer: no folders. */
JobItem selfUpdateItemFor (const Task& task);

/** What the tasks make of the next job. */
struct JobCollection
{
    /** A task is still being prepared, downloaded or checked: no job starts before it ends, so
        that everything goes through one elevation. Nothing else is collected then. */
    bool waitForDownloads = false;
    /** One per waiting task whose product is in the catalogue, in the tasks' code order. */
    std::vector<JobItem> items;
    /** The product code of each item. */
    juce::StringArray codes;
    /** Waiting tasks left out because a component file of their installed product is open in
        another program. */
    juce::StringArray inUse;
};

/** Collects the next job from the tasks: the waiting ones, unless a download is still going on.
    A waiting task whose product is not in the catalogue stays out of it (and waits); one whose
    installed product's VST3 or application file isInUse holds is left out as in use, installs
    and uninstalls alike. Reads nothing but the products' application files (whether they
    exist) and what isInUse answers. */
JobCollection collectJobItems (const std::map<juce::String, Task>& tasks,
                               const std::vector<Product>& products,
                               const Settings& settings,
                               const std::function<bool (const juce::String&)>& isInUse);

/** A job id: the milliseconds since 1970 in decimal, "-", and the random number in lower-case
    hexadecimal without leading zeros. */
juce::String jobIdFor (juce::int64 millisecondsSince1970, int random);

/** The work-folder name made from 16 random bytes: the prefix and 32 lower-case hexadecimal
    digits; empty for any other number of bytes. */
juce::String workFolderNameFor (const juce::MemoryBlock& randomBytes);

/** The parameters that start this program as the runner of one job. */
juce::String runnerParameters (const juce::String& jobFilePath, const juce::String& workFolderName);

/** The codes and error of the runner's final status text; codes it did not report stay as they
    are, and a text that is not a status changes nothing. */
void takeFinalStatus (JobResult& result, const juce::String& statusText);

/** "Jobs" in the local data folder; juce::File() when there is none. */
juce::File jobsFolder();

/** Runs one job to its end: writes the job file, starts the program (this program's own
    executable when empty) elevated as the runner, follows its status file and gathers its
    codes. Blocks, so it runs on a thread of its own; touches nothing but its arguments. */
JobResult runJob (const std::vector<JobItem>& items, const JobProgress& progress, const juce::String& program = {});

/** Whether the file exists and another program holds it open so that it cannot be opened
    exclusively. */
bool isFileInUse (const juce::String& path);
} // namespace dorva
