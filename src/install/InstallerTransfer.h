#pragma once

#include "install/TransferEnd.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace dorva
{
/** One installer fetched into a file on a thread of its own. The address is opened there (GET,
    no extra headers, no redirect followed, the connection time-out below for connecting and
    each read), so that a server that is slow to answer holds nothing else up; the file is
    made only once a 200 answer has come, and at most the expected number of bytes is written
    to it. The reports arrive on the transfer's thread; whether it has stalled is for its owner
    to ask.

    Destroying it stops the transfer: the connection is cancelled, which makes a blocked
    connect or read return, and no report comes any more. The destructor waits for the thread
    to end, at most stopWaitMs; a thread still held inside the network library after that ends
    on its own once the library lets go, deleting the file it made.
*/
class InstallerTransfer
{
public:
    struct Reports
    {
        /** The bytes written so far, after each block. */
        std::function<void (juce::int64)> progress;
        /** Once, at the end, unless the transfer was stopped first. */
        std::function<void (TransferEnd)> finished;
    };

    InstallerTransfer (juce::URL address, juce::File target, juce::int64 expectedSize, Reports reports);
    ~InstallerTransfer();

    /** Starts the transfer's thread; false when it could not be started. */
    bool start();

    /** Whether the transfer still runs but has had nothing from the network (no answer, no
        bytes) for longer than connectionTimeoutMs: the network library's own time-outs do not
        always hold (Wine's WinINet waits for as long as the server does). */
    bool hasStalled() const;

    /** For connecting and for every read (the network library's time-out settings). */
    static constexpr int connectionTimeoutMs = 20000;

    /** How long the destructor waits for a stopped transfer's thread to end. */
    static constexpr int stopWaitMs = 500;

private:
    struct State;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (InstallerTransfer)
};
} // namespace dorva
