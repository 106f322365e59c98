#pragma once

#include "install/InstallerTransfer.h"
#include "model/Dorva.h"

namespace dorva
{
/** One installer transfer of the model, on a thread of its own. Its reports only post work back
    to the message thread, where the model looks the transfer up again by its id; a transfer
    that has stalled ends as interrupted the same way. Destroying it stops the transfer. */
class Dorva::Download : private juce::Timer
{
public:
    Download (Dorva& owner, const juce::String& productCode, int id, const juce::URL& address, const juce::File& partial, juce::int64 size);
    ~Download() override;

    /** Starts the transfer; false when its thread could not be started. */
    bool start();

    /** At most one progress report per this many milliseconds. */
    static constexpr juce::uint32 progressIntervalMs = 120;

    /** How often the message thread asks whether the transfer has stalled. */
    static constexpr int stallCheckMs = 1000;

    const int id;

private:
    static InstallerTransfer::Reports reportsTo (Dorva& owner, const juce::String& code, int id);
    void timerCallback() override;

    Dorva& model;
    const juce::String code;
    InstallerTransfer transfer;
};
} // namespace dorva
