#pragma once

#include "base/FileReplacement.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace dorva
{
/** library.json in the data folder: the last catalogue and account answers. */
juce::File libraryFile();

/** Replaces library.json with {"catalog": catalogue, "account": account or null, "saved_at":
    Unix seconds} on one line. Does not create the data folder (a session, which does, exists
    whenever there is a library to keep); failures are not reported. */
void saveLibrary (const juce::var& catalogue, const juce::var& account);

/** What saveLibrary writes, made and written ahead where it costs nothing (a worker):
    library.json is replaced only when it is committed. */
std::unique_ptr<FileReplacement> prepareLibrary (const juce::var& catalogue, const juce::var& account);
} // namespace dorva
