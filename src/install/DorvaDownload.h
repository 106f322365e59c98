#pragma once

#include "model/Dorva.h"

namespace dorva
{
/** One installer transfer. Its callbacks arrive on JUCE's download thread and only post work
    back to the message thread; destroying it stops the transfer. */
class Dorva::Download : public juce::URL::DownloadTaskListener
{
public:
    Download (Dorva& owner, juce::String productCode, int id);
    ~Download() override;

    void finished (juce::URL::DownloadTask* task, bool success) override;
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    /** At most one progress report per this many milliseconds. */
    static constexpr juce::uint32 progressIntervalMs = 120;

    const int id;
    std::unique_ptr<juce::URL::DownloadTask> task;

private:
    Dorva& model;
    const juce::String code;
    const AliveFlag alive;
    std::atomic<juce::uint32> lastReport { 0 };
};
} // namespace dorva
