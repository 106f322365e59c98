#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace dorva
{
/** The log keeps at most this much of its earlier runs. */
inline constexpr juce::int64 maxLogSize = 524288;

/** "manager.log" in the program's log folder under the roaming application data. */
juce::File logFile();

/** Cuts a file down to at most its last maxBytes, starting after a line break when the kept
    part holds one, so that the log never begins in the middle of a line. The file is replaced
    whole; on any failure it is left as it was. */
bool trimLogFile (const juce::File& file, juce::int64 maxBytes);

/** Trims the log, then opens it and appends the start-up banner. Each message becomes one line,
    its control characters written out (escapedForLog). */
std::unique_ptr<juce::FileLogger> openLog (const juce::File& file = logFile());
} // namespace dorva
