// The program's own download of one installer, for bench/transfer.sh: the model signed in to the
// reference server, install() of a product whose offer is a large file, with the program's own
// transfer (InstallerTransfer under Dorva::Download) and verification. Timed on the message
// thread as the views would see it: from the task's "downloading" to its "checking" (the
// transfer, the partial file moved into place), and on to "waiting" (size, SHA-256 and release
// signature checked). Meanwhile the message thread waits for messages as the program's does,
// not polling.
//
//     model_transfer_bench API-BASE OUTBOX DATA-ROOT PRODUCT
//
// OUTBOX is the server's outbox.log (the e-mailed codes), DATA-ROOT the data folders to use
// (emptied first). Prints bytes, transfer seconds, check seconds, the seconds to the first
// progress report (connecting, the answer and a first block) and the verified file, which is
// left in place for the reference hash of the same bytes.

#include "BenchSignIn.h"
#include "base/DataFolders.h"
#include "model/Dorva.h"

#include <array>
#include <cstdio>
#include <optional>

namespace
{
bool signIn (dorva::Dorva& model, const juce::File& outbox)
{
    const auto email = "transfer-bench." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + "@example.com";
    return dorva::bench::signIn (model, outbox, email, 20000).isEmpty();
}

/** The high-resolution time at which the task was first seen in each state. */
class StateTimes : public juce::ChangeListener
{
public:
    StateTimes (dorva::Dorva& m, const juce::String& c)
        : model (m)
        , code (c)
    {
        model.addChangeListener (this);
    }

    ~StateTimes() override { model.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        const auto* task = model.findTask (code);

        if (task == nullptr)
            return;

        auto& seen = times[(size_t) task->state];
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (seen == 0)
            seen = now;

        if (firstBytes == 0 && task->state == dorva::TaskState::downloading && task->downloaded > 0)
            firstBytes = now;

        if (task->state == dorva::TaskState::waiting || task->state == dorva::TaskState::failed)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    double at (dorva::TaskState state) const { return times[(size_t) state]; }
    /** When the first progress report arrived. */
    double firstBytes = 0;

private:
    dorva::Dorva& model;
    const juce::String code;
    std::array<double, 7> times {};
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: model_transfer_bench API-BASE OUTBOX DATA-ROOT PRODUCT\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File outbox (argv[2]);
    const juce::File root (argv[3]);
    const juce::String product (argv[4]);

    root.deleteRecursively();
    dorva::setDataRoot (root);

    dorva::Dorva::Options options;
    options.apiBaseAddress = argv[1];
    options.holdJobs = true;
    dorva::Dorva model (options);

    if (! signIn (model, outbox))
    {
        std::fprintf (stderr, "could not sign in\n");
        return 1;
    }

    StateTimes times (model, product);
    model.install (product);

    juce::Timer::callAfterDelay (600000, []
                                 { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    const auto* task = model.findTask (product);

    if (task == nullptr || task->state != dorva::TaskState::waiting)
    {
        std::fprintf (stderr, "the task did not end waiting: %s\n", task != nullptr ? task->message.toRawUTF8() : "no task");
        return 1;
    }

    const auto downloading = times.at (dorva::TaskState::downloading);
    const auto checking = times.at (dorva::TaskState::checking);
    const auto waiting = times.at (dorva::TaskState::waiting);

    if (downloading == 0 || checking == 0 || waiting == 0)
    {
        std::fprintf (stderr, "a state was not seen (downloading %.0f, checking %.0f, waiting %.0f)\n", downloading, checking, waiting);
        return 1;
    }

    std::printf ("%lld %.6f %.6f %.6f %s\n",
                 (long long) task->size,
                 (checking - downloading) / 1000.0,
                 (waiting - checking) / 1000.0,
                 times.firstBytes > 0 ? (times.firstBytes - downloading) / 1000.0 : 0.0,
                 task->file.toRawUTF8());
    return 0;
}
