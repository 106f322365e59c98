#include "app/PaintReport.h"

#include "platform/Process.h"

namespace dorva
{
juce::File paintReportFile()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("ORLVANE_PAINT_REPORT", {});
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void reportPaint (const juce::File& report, const juce::String& what)
{
    if (report == juce::File())
        return;

    const auto age = platform::millisecondsSinceProcessStart();
    const auto wallClock = platform::unixMillisecondsNow();
    report.appendText (what + " " + juce::String (age, 1) + " " + juce::String (wallClock, 1) + "\n", false, false, "\n");
}
} // namespace dorva
