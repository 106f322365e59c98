// What the program keeps after it has worked a while, for bench/memory-cycles.sh: the real model
// and the real main component in one window (as the program's, 1240 x 820), signed in to the
// reference server, with this build's program as the elevated runner. The process's private
// bytes, working set, handles and threads are read after a warm-up, then after each tenth of
// SIGNINS sign-out and sign-in cycles (the code read from the server's outbox) and of INSTALLS
// install and uninstall cycles of PRODUCT through the real runner.
//
//     memory_cycles_bench API-BASE OUTBOX DATA-ROOT RUNNER PRODUCT SIGNINS INSTALLS
//
// Prints one line per reading: "figures WHAT CYCLES PRIVATE WORKINGSET PAGEFILE HEAP HEAPBLOCKS
// HANDLES THREADS GDI USER" (bytes; HEAP is what the process's heaps have handed out).
// The warm figure is read five times a second apart first, idle: their spread is the noise of a
// reading. With ORLVANE_BENCH_NEW_BLOCKS set, it also prints, by size, the heap blocks the install
// cycles left behind, with what a new one of each size begins with (how the leak of a string per
// progress step was found). DATA-ROOT is emptied first.

#include "BenchSignIn.h"
#include "ProcessFigures.h"

#include "base/DataFolders.h"
#include "install/JobLauncher.h"
#include "kit/LookAndFeel.h"
#include "model/Dorva.h"
#include "ui/MainComponent.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace
{
constexpr int width = 1240, height = 820;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

class Cycles
{
public:
    Cycles (dorva::Dorva& m, juce::File outboxFile, juce::String product)
        : model (m)
        , outbox (std::move (outboxFile))
        , code (std::move (product))
    {
    }

    /** As the sign-in view does it: a code e-mailed, then the sign-in, then the first refresh. */
    bool signIn()
    {
        const auto error = dorva::bench::signIn (model, outbox, email, 20000);
        return error.isEmpty() || fail (error);
    }

    bool signOutAndIn()
    {
        model.signOut();
        // the server is told in the background; the sign-in screen is shown meanwhile
        pump (50);
        return model.getState() == dorva::SignInState::signedOut ? signIn() : fail ("still signed in");
    }

    /** Installs the product through the runner, then uninstalls it until the rescan no longer
        finds it. */
    bool installAndUninstall()
    {
        model.install (code);

        if (! dorva::bench::runUntil ([&]
                                      { return isInstalled() && model.findTask (code) == nullptr && ! model.isJobRunning() && model.getBusy() == 0; },
                                      120000))
            return fail ("not installed: " + taskText());

        model.uninstall (code);

        // the model's timer, every 2 s while an uninstall waits, confirms it from a rescan
        if (! dorva::bench::runUntil ([&]
                                      { return ! isInstalled() && model.findTask (code) == nullptr && ! model.isJobRunning(); },
                                      120000))
            return fail ("not uninstalled: " + taskText());

        return true;
    }

    juce::String problem;

private:
    bool isInstalled() const
    {
        const auto* p = model.findProduct (code);
        return p != nullptr && p->installed.has_value();
    }

    juce::String taskText() const
    {
        const auto* task = model.findTask (code);
        return task != nullptr ? "state " + juce::String ((int) task->state) + ", " + task->message : juce::String ("no task");
    }

    bool fail (const juce::String& text)
    {
        problem = text;
        return false;
    }

    dorva::Dorva& model;
    const juce::File outbox;
    const juce::String code;
    const juce::String email = "cycles-bench." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + "@example.com";
};

/** Reads after the message loop has had a moment (pictures, posted work, freed objects). */
void printFigures (const char* what, int cycles)
{
    pump (500);
    ProcessFigures f {};

    if (! readProcessFigures (&f))
    {
        std::printf ("figures %s %d unreadable\n", what, cycles);
        return;
    }

    std::printf ("figures %s %d %llu %llu %llu %llu %lu %lu %lu %lu %lu\n", what, cycles, f.privateBytes, f.workingSetBytes, f.pagefileBytes, f.heapBytes, f.heapBlocks, f.handles, f.threads, f.gdiObjects, f.userObjects);
    std::fflush (stdout);
}

/** The heap blocks of one moment, to name the ones made since and still there. */
class HeapBlocks
{
public:
    void take()
    {
        addresses.resize (200000);
        sizes.resize (addresses.size());
        const auto n = listHeapBlocks (addresses.data(), sizes.data(), (unsigned long) addresses.size());
        addresses.resize (juce::jmin ((size_t) n, addresses.size()));
        sizes.resize (addresses.size());
    }

    /** Prints, by size, how many more blocks there are now than before, with what a new one of
        that size begins with. */
    void printNewSince (const HeapBlocks& before) const
    {
        const std::set<const void*> old (before.addresses.begin(), before.addresses.end());
        std::map<unsigned long long, int> growth;
        std::map<unsigned long long, const void*> sample;

        for (const auto size : before.sizes)
            --growth[size];

        for (size_t i = 0; i < addresses.size(); ++i)
        {
            ++growth[sizes[i]];

            if (old.count (addresses[i]) == 0)
                sample[sizes[i]] = addresses[i];
        }

        for (const auto& [size, more] : growth)
        {
            if (more <= 0)
                continue;

            juce::String text;

            if (const auto found = sample.find (size); found != sample.end())
            {
                const auto* bytes = static_cast<const unsigned char*> (found->second);

                for (size_t i = 0; i < juce::jmin<size_t> (size, 96); ++i)
                    text << (bytes[i] >= 32 && bytes[i] < 127 ? juce::String::charToString ((juce::juce_wchar) bytes[i]) : juce::String ("."));
            }

            std::printf ("new-blocks size %llu more %d sample %s\n", size, more, text.toRawUTF8());
        }
    }

private:
    std::vector<const void*> addresses;
    std::vector<unsigned long long> sizes;
};

bool repeat (const char* what, int count, const std::function<bool()>& cycle, const juce::String& problem)
{
    for (int i = 1; i <= count; ++i)
    {
        if (! cycle())
        {
            std::fprintf (stderr, "%s cycle %d: %s\n", what, i, problem.toRawUTF8());
            return false;
        }

        if (i % juce::jmax (1, count / 10) == 0 || i == count)
            printFigures (what, i);
    }

    return true;
}

int runCycles (dorva::Dorva& model, Cycles& cycles, int signIns, int installs)
{
    if (! cycles.signIn())
    {
        std::fprintf (stderr, "warm-up: %s\n", cycles.problem.toRawUTF8());
        return 1;
    }

    // the pictures, glyphs and cached drawings of both screens, and a first job, made once
    pump (2000);

    for (int i = 0; i < 3; ++i)
        if (! cycles.signOutAndIn() || (i < 2 && ! cycles.installAndUninstall()))
        {
            std::fprintf (stderr, "warm-up: %s\n", cycles.problem.toRawUTF8());
            return 1;
        }

    for (int i = 0; i < 5; ++i)
    {
        printFigures ("warm", 0);
        pump (500);
    }

    if (! repeat (
            "signin", signIns, [&]
            { return cycles.signOutAndIn(); },
            cycles.problem))
        return 1;

    // with ORLVANE_BENCH_NEW_BLOCKS, the heap blocks the install cycles leave behind
    const bool listBlocks = std::getenv ("ORLVANE_BENCH_NEW_BLOCKS") != nullptr;
    HeapBlocks beforeInstalls, afterInstalls;

    if (listBlocks)
        beforeInstalls.take();

    if (! repeat (
            "install", installs, [&]
            { return cycles.installAndUninstall(); },
            cycles.problem))
        return 1;

    if (listBlocks)
    {
        pump (1000);
        afterInstalls.take();
        afterInstalls.printNewSince (beforeInstalls);
    }

    // the same idle wait as the warm readings had
    for (int i = 0; i < 3; ++i)
    {
        printFigures ("end", signIns + installs);
        pump (500);
    }

    return model.getState() == dorva::SignInState::signedIn ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 8)
    {
        std::fprintf (stderr, "usage: memory_cycles_bench API-BASE OUTBOX DATA-ROOT RUNNER PRODUCT SIGNINS INSTALLS\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (argv[3]);
    const juce::String runner (argv[4]);
    root.deleteRecursively();
    dorva::setDataRoot (root);

    int result = 0;
    orlvane::ui::LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        dorva::Dorva::Options options;
        options.apiBaseAddress = argv[1];
        options.runJob = [runner] (const std::vector<dorva::JobItem>& items, const dorva::JobProgress& progress)
        { return dorva::runJob (items, progress, runner); };
        options.quit = [] {};
        dorva::Dorva model (options);

        dorva::ui::MainComponent main (model);
        main.setSize (width, height);
        main.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        main.setVisible (true);
        model.setWindowShown (true);

        Cycles cycles (model, juce::File (argv[2]), argv[5]);
        result = runCycles (model, cycles, juce::String (argv[6]).getIntValue(), juce::String (argv[7]).getIntValue());

        model.setWindowShown (false);
        main.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    dorva::setDataRoot ({});
    return result;
}
