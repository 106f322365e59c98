#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** Where a measuring run wants to hear of the program's first paints: the file named by
    ORLVANE_PAINT_REPORT, or none (the ordinary case, in which nothing is written). */
juce::File paintReportFile();

/** Appends "WHAT AGE-MS UNIX-MS" to the report file, if there is one: the milliseconds since
    the process was created and the wall clock, so that a start-up can be timed from outside
    with the system's own start of the process in it. */
void reportPaint (const juce::File& report, const juce::String& what);
} // namespace dorva
