#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace dorva::test
{
/** Every line the model logs, its notices included (they expire from the model's list). */
class RecordingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock guard (lock);
        lines.add (message);
    }

    int count (const juce::String& line) const
    {
        const juce::ScopedLock guard (lock);
        return (int) std::count (lines.begin(), lines.end(), line);
    }

private:
    juce::CriticalSection lock;
    juce::StringArray lines;
};
} // namespace dorva::test
