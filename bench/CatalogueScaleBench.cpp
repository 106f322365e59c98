// A large catalogue through the program, for bench/catalogue-scale.sh: the real model and main
// component in a 1240 x 820 window, signed in to a reference server, the Library page shown.
//
//     catalogue_scale_bench API-BASE OUTBOX DATA-ROOT REFRESHES
//
// Timed on the message thread, REFRESHES times each:
//   - refresh: from refresh() to the repainted window, in three parts: until the model's change
//     broadcast begins (the request, reading and parsing the answer on a worker, the model's
//     records and library.json on the message thread), the views' update step (every listener
//     of that broadcast), and the repaint that follows;
//   - the references, on the same answer, in turns with the refreshes: the bare request of the
//     catalogue through the client (Api::get: connecting, reading and JSON parsing, on this
//     thread) and JSON parsing alone of the answer's text; and what the model does with it on
//     the message thread, the records (parseCatalogue) and writing library.json, each alone;
// then the grid scrolled by a mouse wheel's step (120 px) 60 times, and a search typed one letter
// at a time and taken back again (the update step that each keystroke runs and the repaint).
// Prints "products N" and one "time WHAT MEDIAN-MS WORST-MS" line per figure. DATA-ROOT is
// emptied first.

#include "BenchSignIn.h"
#include "base/DataFolders.h"
#include "base/JsonParse.h"
#include "kit/LookAndFeel.h"
#include "model/Api.h"
#include "model/Catalogue.h"
#include "model/Dorva.h"
#include "model/Library.h"
#include "model/Session.h"
#include "ui/MainComponent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace
{
constexpr int width = 1240, height = 820;

double now() { return juce::Time::getMillisecondCounterHiRes(); }

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** The length of the catalogue answer, as its JSON text without blanks. */
int answerBytes = 0;

bool signIn (dorva::Dorva& model, const juce::File& outbox)
{
    const auto email = "scale-bench." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + "@example.com";
    return dorva::bench::signIn (model, outbox, email, 60000).isEmpty();
}

/** The window's content: the main component over an opaque fill, whose paint and paint over
    the children bracket whatever the window paints. */
struct Window : public juce::Component
{
    explicit Window (dorva::Dorva& model)
        : main (model)
    {
        setOpaque (true);
        addAndMakeVisible (main);
    }

    void resized() override { main.setBounds (getLocalBounds()); }

    void paint (juce::Graphics& g) override
    {
        paintStart = now();
        g.fillAll (juce::Colours::black);
    }

    void paintOverChildren (juce::Graphics&) override
    {
        paintEnd = now();
        ++paints;
    }

    dorva::ui::MainComponent main;
    double paintStart = 0.0, paintEnd = 0.0;
    int paints = 0;
};

/** The time at which a change broadcast of the model reached it. The model calls its listeners
    last added first: one added before the views hears it after them, one added after, before. */
class BroadcastTime : public juce::ChangeListener
{
public:
    explicit BroadcastTime (dorva::Dorva& m)
        : model (m)
    {
        model.addChangeListener (this);
    }

    ~BroadcastTime() override { model.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        if (model.getBusy() == 0)
            at = now();
    }

    double at = 0.0;

private:
    dorva::Dorva& model;
};

class Figures
{
public:
    void add (const char* what, double ms) { times[what].push_back (ms); }

    void print() const
    {
        for (const auto& [what, list] : times)
        {
            auto sorted = list;
            std::sort (sorted.begin(), sorted.end());
            std::printf ("time %s %.3f %.3f\n", what.toRawUTF8(), sorted[sorted.size() / 2], sorted.back());
        }
    }

private:
    std::map<juce::String, std::vector<double>> times;
};

/** Paints what is due now, as the message loop would; the paint's end, or `otherwise`. */
double paintNow (Window& window, double otherwise)
{
    const auto paintsBefore = window.paints;
    window.getPeer()->performAnyPendingRepaintsNow();
    return window.paints > paintsBefore ? window.paintEnd : otherwise;
}

/** The references of one turn, on the same answer as the model's. */
bool timeBareRequest (dorva::Api& api, bool timed, Figures& figures)
{
    const dorva::Api::Parameters parameters { { "platform", "windows" }, { "lang", "en" } };
    const auto start = now();
    const auto result = api.get ("catalog", parameters);
    const auto answered = now();

    if (! result.isSuccess())
    {
        std::fprintf (stderr, "the bare request failed: %s %s\n", result.error.toRawUTF8(), result.message.toRawUTF8());
        return false;
    }

    const auto text = juce::JSON::toString (result.json, true);
    const auto parseStart = now();
    const auto parsed = dorva::parseJson (text);
    const auto parsedAt = now();

    // what the model does with it on the message thread: the records, then library.json
    dorva::Catalogue catalogue;
    const auto recordsStart = now();
    dorva::parseCatalogue (catalogue, parsed, {}, {});
    const auto recordsAt = now();
    dorva::saveLibrary (parsed, {});
    const auto savedAt = now();

    if (timed && parsed.isObject())
    {
        figures.add ("bare-request", answered - start);
        figures.add ("parse-alone", parsedAt - parseStart);
        figures.add ("records-alone", recordsAt - recordsStart);
        figures.add ("library-json-alone", savedAt - recordsAt);
        answerBytes = (int) text.getNumBytesAsUTF8();
    }

    return true;
}

/** A refresh and the bare request in turns, so that a slower phase of the machine falls on both. */
void timeRefreshes (dorva::Dorva& model, Window& window, BroadcastTime& first, BroadcastTime& last, dorva::Api& api, int refreshes, Figures& figures)
{
    for (int i = -2; i < refreshes; ++i)
    {
        if (! timeBareRequest (api, i >= 0, figures))
            return;

        first.at = last.at = 0.0;
        const auto start = now();
        model.refresh();

        if (! dorva::bench::runUntil ([&]
                                      { return last.at > 0.0; },
                                      60000))
        {
            std::fprintf (stderr, "a refresh did not end\n");
            return;
        }

        const auto painted = paintNow (window, last.at);
        // let the picture cache and the timers have their turn, untimed
        pump (300);

        if (i < 0)
            continue;

        figures.add ("refresh", painted - start);
        figures.add ("refresh.answer", first.at - start);
        figures.add ("refresh.update", last.at - first.at);
        figures.add ("refresh.paint", painted - last.at);
    }
}

void timeScrolling (Window& window, Figures& figures)
{
    auto& viewport = window.main.getLibraryPage().getViewport();
    const auto range = juce::jmax (1, viewport.getViewedComponent()->getHeight() - viewport.getViewHeight());

    for (int i = -3; i < 60; ++i)
    {
        const auto start = now();
        viewport.setViewPosition (0, ((i + 3) * 120) % range);
        const auto painted = paintNow (window, now());
        pump (5);

        if (i >= 0)
            figures.add ("scroll-step", painted - start);
    }

    viewport.setViewPosition (0, 0);
    paintNow (window, 0.0);
}

void timeSearch (Window& window, Figures& figures)
{
    auto& page = window.main.getLibraryPage();
    const juce::String word ("ember");
    juce::StringArray typed;

    for (int i = 1; i <= word.length(); ++i)
        typed.add (word.substring (0, i));

    for (int i = word.length() - 1; i >= 0; --i)
        typed.add (word.substring (0, i));

    for (int round = 0; round < 3; ++round)
    {
        for (const auto& text : typed)
        {
            // what a keystroke runs: the text changes, the page's update step, the repaint
            page.getSearchInput().setText (text, false);
            const auto start = now();
            page.update();
            const auto updated = now();
            const auto painted = paintNow (window, updated);
            pump (5);

            if (round > 0)
            {
                figures.add ("search-key", painted - start);
                figures.add ("search-key.update", updated - start);

                if (std::getenv ("ORLVANE_BENCH_STEPS") != nullptr)
                    std::printf ("step search \"%s\" %d cards: update %.2f ms, paint %.2f ms\n", text.toRawUTF8(), (int) page.getCards().size(), updated - start, painted - updated);
            }
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: catalogue_scale_bench API-BASE OUTBOX DATA-ROOT REFRESHES\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (argv[3]);
    root.deleteRecursively();
    dorva::setDataRoot (root);
    const int refreshes = juce::jmax (1, juce::String (argv[4]).getIntValue());

    int result = 0;
    orlvane::ui::LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    {
        dorva::Dorva::Options options;
        options.apiBaseAddress = argv[1];
        options.holdJobs = true;
        dorva::Dorva model (options);

        BroadcastTime last (model);
        Window window (model);
        BroadcastTime first (model);
        window.setSize (width, height);
        window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible (true);
        model.setWindowShown (true);

        if (! signIn (model, juce::File (argv[2])))
        {
            std::fprintf (stderr, "could not sign in, or the first refresh failed\n");
            result = 1;
        }
        else
        {
            // the pictures, glyphs and cached drawings, made once
            pump (3000);
            std::printf ("products %d cards %d\n", (int) model.getProducts().size(), (int) window.main.getLibraryPage().getCards().size());

            Figures figures;
            // a client of its own with the model's session, for the references
            dorva::Api api (argv[1]);
            api.setToken (dorva::loadSession().token);
            timeRefreshes (model, window, first, last, api, refreshes, figures);
            std::printf ("answer bytes %d\n", answerBytes);
            timeScrolling (window, figures);
            timeSearch (window, figures);
            figures.print();
        }

        model.setWindowShown (false);
        window.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    dorva::setDataRoot ({});
    root.deleteRecursively();
    return result;
}
