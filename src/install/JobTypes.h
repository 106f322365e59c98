#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

// The plain types of a job that the model's interface shows: what goes into one and what comes
// back. Making, writing and running a job are install/JobLauncher.h and install/JobFile.h.
namespace dorva
{
/** One install, uninstall or self-update of a job. */
struct JobItem
{
    juce::String product;
    /** install: the downloaded installer; uninstall: the installed product's uninstaller (which
        the runner never uses: it finds the uninstaller in the machine receipt itself). */
    juce::String file;
    juce::String sha256;
    juce::int64 size = 0;
    juce::String version;
    juce::String signature;
    std::int32_t keyId = 0;
    juce::String orlvaneFolder;
    juce::String vst3Folder;
    /** When set, installers get no VST3 folder and use the system's default one. */
    bool standardVst3 = true;
    bool uninstall = false;
    bool selfUpdate = false;
};

/** What running one job gave. */
struct JobResult
{
    /** Whether the elevated runner was started at all. */
    bool started = false;
    /** One per item, in item order: 0 success, a positive installer exit code, -1 refused or
        not reported. */
    std::vector<int> codes;
    /** Why the runner did not start ("declined", "elevation_failed", "random_failed",
        "job_file"), or the status file's "error" text. */
    juce::String error;
};

/** Told the index of the item the runner is handling, each time it changes. */
using JobProgress = std::function<void (int)>;

} // namespace dorva
