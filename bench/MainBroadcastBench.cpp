// What one progress broadcast of a download costs the main window, for bench/library-broadcast.sh:
// the real MainComponent over a model signed in to the reference server, whose catalogue holds
// 500 products, while one product's installer trickles in (a progress post every 120 ms),
// beside the two library views alone with the same model and the same download, in one window
// of 1240 x 820. A broadcast is timed from the model calling its first listener to the end of
// the paint it caused (the peer paints what was made invalid; handing the picture to the
// display is not counted). The two take turns, ROUNDS rounds of BROADCASTS progress posts each;
// prints each round, the median ratio with its range and the worst broadcast against a frame.
//   main_broadcast_bench BASE-ADDRESS TOKEN EMAIL PRODUCT [ROUNDS [BROADCASTS]]

#include "LibraryViewsAlone.h"

#include "base/DataFolders.h"
#include "kit/LookAndFeel.h"
#include "model/Dorva.h"
#include "model/Session.h"
#include "ui/ImageCache.h"
#include "ui/MainComponent.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int width = 1240, height = 820, products = 500;
constexpr double frameMs = 1000.0 / 60.0;

/** The program's window: opaque, so that the peer paints only what was made invalid. */
struct Host : public juce::Component
{
    Host() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

/** Called by the model before every other listener (the last one added is called first). */
struct Start : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { at = juce::Time::getMillisecondCounterHiRes(); }
    double at = 0.0;
};

/** Called after every other listener: paints what the broadcast made invalid. */
struct End : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (peer == nullptr || start == nullptr || start->at == 0.0)
            return;

        peer->performAnyPendingRepaintsNow();
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start->at);
        start->at = 0.0;
    }

    juce::ComponentPeer* peer = nullptr;
    Start* start = nullptr;
    std::vector<double> times;
};

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        pump (10);
    }

    return true;
}

/** The times of `count` broadcasts that carried a new progress of the download, restarting the
    download whenever it ended. */
std::vector<double> progressBroadcasts (dorva::Dorva& model, const juce::String& code, End& end, int count)
{
    std::vector<double> times;
    juce::int64 last = -1;

    while ((int) times.size() < count)
    {
        const auto* task = model.findTask (code);

        if (task == nullptr || task->state != dorva::TaskState::downloading)
        {
            if (task != nullptr)
            {
                // the verified installer would be taken again without a download
                const juce::File kept (task->file);
                model.cancel (code);
                pump (50);
                kept.deleteFile();
            }

            pump (50);
            model.install (code);
            if (! waitUntil ([&]
                             { const auto* t = model.findTask (code);
                               return t != nullptr && t->state == dorva::TaskState::downloading && t->downloaded > 0; },
                             20000))
            {
                const auto* t = model.findTask (code);
                std::fprintf (stderr, "the download of %s did not start (task %s, state %d, %lld bytes, busy %d: %s)\n", code.toRawUTF8(), t != nullptr ? "there" : "gone", t != nullptr ? (int) t->state : -1, t != nullptr ? (long long) t->downloaded : 0LL, model.getBusy(), t != nullptr ? t->message.toRawUTF8() : "");
                return {};
            }

            last = model.findTask (code)->downloaded;
            end.times.clear();
            continue;
        }

        end.times.clear();
        pump (15);

        const auto* now = model.findTask (code);
        if (now != nullptr && now->state == dorva::TaskState::downloading && now->downloaded != last)
        {
            last = now->downloaded;
            for (auto t : end.times)
                times.push_back (t);
        }
    }

    times.resize ((size_t) count);
    return times;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: main_broadcast_bench BASE-ADDRESS TOKEN EMAIL PRODUCT [ROUNDS [BROADCASTS]]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlvane-main-bench-" + juce::Uuid().toString().substring (0, 8));
    dorva::setDataRoot (root);
    const juce::String code (argv[4]);
    const auto rounds = argc > 5 ? std::max (1, std::atoi (argv[5])) : 3;
    const auto count = argc > 6 ? std::max (1, std::atoi (argv[6])) : 30;
    int result = 0;

    orlvane::ui::LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    if (! dorva::saveSession ({ argv[2], argv[3] }))
    {
        std::fprintf (stderr, "cannot store the session in %s\n", root.getFullPathName().toRawUTF8());
        result = 1;
    }
    else
    {
        dorva::Dorva::Options options;
        options.apiBaseAddress = argv[1];
        options.holdJobs = true;
        dorva::Dorva model (options);

        End end;
        Start start;
        end.start = &start;
        model.addChangeListener (&end);

        Host host;
        host.setSize (width, height);
        host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        end.peer = host.getPeer();

        const auto loaded = waitUntil ([&]
                                       { return model.isCatalogueLoaded() && model.getBusy() == 0 && (int) model.getProducts().size() == products; },
                                       30000);

        if (! loaded || model.findProduct (code) == nullptr || end.peer == nullptr)
        {
            std::fprintf (stderr, "the catalogue holds %d products%s\n", (int) model.getProducts().size(), model.findProduct (code) == nullptr ? ", not the one to download" : "");
            result = 1;
        }
        else
        {
            std::vector<double> ratios, mainWorst;
            std::printf ("one progress broadcast of a download (a post every 120 ms), %d products, %d x %d window, %d rounds of %d broadcasts\n",
                         products,
                         width,
                         height,
                         rounds,
                         count);

            for (int round = 0; round < rounds && result == 0; ++round)
            {
                double medians[2] = {}, worst[2] = {};

                // the two take turns going first
                for (int turn = 0; turn < 2; ++turn)
                {
                    const auto kind = (round + turn) % 2;
                    std::unique_ptr<juce::Component> content;

                    if (kind == 0)
                        content = std::make_unique<dorva::ui::MainComponent> (model);
                    else
                        content = std::make_unique<dorva::bench::LibraryViewsAlone> (model);

                    host.addAndMakeVisible (*content);
                    content->setBounds (host.getLocalBounds());
                    model.addChangeListener (&start);

                    // the pictures there (each arriving repaints every card) and the window drawn once
                    waitUntil ([&]
                               {
                                   for (const auto& p : model.getProducts())
                                       if (p.image.isNotEmpty() && ! dorva::ui::ImageCache::instance().get (p.image).isValid())
                                           return false;
                                   return true; },
                               10000);
                    pump (200);
                    end.peer->performAnyPendingRepaintsNow();

                    const auto times = progressBroadcasts (model, code, end, count);
                    model.removeChangeListener (&start);
                    host.removeChildComponent (content.get());
                    content.reset();
                    pump (50);

                    if (times.empty())
                    {
                        result = 1;
                        break;
                    }

                    medians[kind] = median (times);
                    worst[kind] = *std::max_element (times.begin(), times.end());
                }

                if (result != 0)
                    break;

                ratios.push_back (medians[0] / medians[1]);
                mainWorst.push_back (worst[0]);
                std::printf ("round %d: main window median %.2f ms (worst %.2f), library views alone median %.2f ms (worst %.2f), ratio %.2f\n",
                             round + 1,
                             medians[0],
                             worst[0],
                             medians[1],
                             worst[1],
                             medians[0] / medians[1]);
            }

            if (result == 0)
            {
                std::sort (ratios.begin(), ratios.end());
                const auto worstMs = *std::max_element (mainWorst.begin(), mainWorst.end());
                std::printf ("main window / library views alone: %.2f [%.2f-%.2f] over the rounds; the main window's worst broadcast %.2f ms, %.2f of a frame\n",
                             median (ratios),
                             ratios.front(),
                             ratios.back(),
                             worstMs,
                             worstMs / frameMs);
            }

            model.cancel (code);
            pump (100);
        }

        model.removeChangeListener (&end);
        host.removeFromDesktop();
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    dorva::setDataRoot ({});
    root.deleteRecursively();
    return result;
}
