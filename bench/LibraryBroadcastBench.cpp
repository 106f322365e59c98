// What one change broadcast of the model costs the library views, for bench/library-broadcast.sh:
// a catalogue of 500 products, both library views listening as in the main window (the Library
// page shown, the Updates page hidden), in a 1240 x 820 window. A broadcast is the update step of
// both views (every card's setProduct included) and the window's repaint, as the message loop
// runs them (the peer paints what is due; handing the picture to the display is not counted).
// Four kinds, 100 each:
//   - nothing the views show changed (a notice, another page's state): they redraw nothing;
//   - every text changed (the language): the whole page is redrawn;
//   - the whole window is redrawn as well (as when it is uncovered);
//   - the same without the page: what the window's own fill costs.
// Prints the median and the worst of each and their ratio to a frame of 16.7 ms; with
// ORLVANE_BENCH_PARTS set, also where a full repaint's time goes.

#include "CachedLibrary.h"
#include "LibraryViewsAlone.h"

#include "base/DataFolders.h"
#include "kit/LookAndFeel.h"
#include "l10n/Translations.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
constexpr int products = 500, broadcasts = 100, width = 1240, height = 820;
constexpr double frameMs = 1000.0 / 60.0;

/** The library views alone, whose own paint and paint over the children bracket the drawing of
    whatever region the window paints. */
struct Window : public dorva::bench::LibraryViewsAlone
{
    using LibraryViewsAlone::LibraryViewsAlone;

    void paint (juce::Graphics& g) override
    {
        paintStart = juce::Time::getMillisecondCounterHiRes();
        LibraryViewsAlone::paint (g);
    }

    void paintOverChildren (juce::Graphics&) override
    {
        paintMs = juce::Time::getMillisecondCounterHiRes() - paintStart;
        ++paints;
    }

    double paintStart = 0.0, paintMs = 0.0;
    int paints = 0;
};

struct Figures
{
    std::vector<double> update, paint, total;

    static double median (std::vector<double> times)
    {
        std::sort (times.begin(), times.end());
        return times[times.size() / 2];
    }

    void print (const char* what) const
    {
        const auto worst = *std::max_element (total.begin(), total.end());
        std::printf ("%s:\n  median %.2f ms (update step %.2f ms, painting %.2f ms), worst %.2f ms; median / frame %.2f, worst / frame %.2f\n",
                     what,
                     median (total),
                     median (update),
                     median (paint),
                     worst,
                     median (total) / frameMs,
                     worst / frameMs);
    }
};

/** before() changes what it changes, then the model broadcasts and the window paints what is
    due, as the message loop would paint it (the time the display then takes to show the picture
    is the system's, and not counted). */
Figures run (dorva::Dorva& model, Window& window, juce::ComponentPeer& peer, const std::function<void (int)>& before)
{
    Figures f;

    // a few first ones untimed: glyphs and cached drawings made once
    for (int i = -3; i < broadcasts; ++i)
    {
        before (i + 3);
        const auto paintsBefore = window.paints;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        model.sendSynchronousChangeMessage();
        const auto updated = juce::Time::getMillisecondCounterHiRes();
        peer.performAnyPendingRepaintsNow();
        const auto paint = window.paints > paintsBefore ? window.paintMs : 0.0;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        if (i < 0)
            continue;

        f.update.push_back (updated - start);
        f.paint.push_back (paint);
        f.total.push_back (updated - start + paint);
    }

    return f;
}
/** Where a full repaint's time goes: each part painted on its own into a picture. */
void printParts (Window& window)
{
    const auto time = [] (const char* what, int w, int h, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        std::vector<double> times;

        for (int i = 0; i < 20; ++i)
        {
            juce::Graphics g (image);
            const auto start = juce::Time::getMillisecondCounterHiRes();
            paint (g);
            times.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }

        std::printf ("  %s: %.2f ms\n", what, Figures::median (times));
    };

    auto& page = window.library;
    auto& card = *page.getCards()[0];
    std::printf ("parts of a full repaint, each into a picture:\n");
    time ("the window", width, height, [&] (juce::Graphics& g)
          { window.paintEntireComponent (g, true); });
    time ("the page", page.getWidth(), page.getHeight(), [&] (juce::Graphics& g)
          { page.paintEntireComponent (g, true); });
    time ("the page's own drawing", page.getWidth(), page.getHeight(), [&] (juce::Graphics& g)
          { page.paint (g); });
    time ("the grid's viewport", page.getWidth(), page.getViewport().getHeight(), [&] (juce::Graphics& g)
          { page.getViewport().paintEntireComponent (g, true); });
    time ("one card", card.getWidth(), card.getHeight(), [&] (juce::Graphics& g)
          { card.paintEntireComponent (g, true); });
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orlvane-library-bench-" + juce::Uuid().toString().substring (0, 8));
    dorva::setDataRoot (root);
    int result = 0;

    if (! dorva::test::storeCachedLibrary (dorva::test::syntheticCatalogue (products)))
    {
        std::fprintf (stderr, "cannot store the cached library in %s\n", root.getFullPathName().toRawUTF8());
        result = 1;
    }
    else
    {
        orlvane::ui::LookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        {
            dorva::Dorva model (dorva::test::unreachableServer());
            Window window (model);
            window.setSize (width, height);
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);

            // the first refresh fails at once (no server); the window settles
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
            auto* peer = window.getPeer();

            if ((int) model.getProducts().size() != products || (int) window.library.getCards().size() != products || peer == nullptr)
            {
                std::fprintf (stderr, "the library holds %d products and %d cards\n", (int) model.getProducts().size(), (int) window.library.getCards().size());
                result = 1;
            }
            else
            {
                std::printf ("one model broadcast, %d products (%d cards in each view), %d x %d window, %d broadcasts each\n", products, products, width, height, broadcasts);

                if (std::getenv ("ORLVANE_BENCH_PARTS") != nullptr)
                    printParts (window);

                run (model, window, *peer, [] (int) {}).print ("nothing shown changed");
                run (model, window, *peer, [] (int i)
                     { dorva::setLanguage (i % 2 == 0 ? "pl" : "en"); })
                    .print ("every text changed (the language): the page redrawn");
                dorva::setLanguage ("en");
                run (model, window, *peer, [&] (int)
                     { window.repaint(); })
                    .print ("the whole window redrawn as well");

                window.library.setVisible (false);
                run (model, window, *peer, [&] (int)
                     { window.repaint(); })
                    .print ("the whole window without its page");
            }

            window.removeFromDesktop();
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    dorva::setDataRoot ({});
    root.deleteRecursively();
    return result;
}
