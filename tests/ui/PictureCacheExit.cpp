// A program that ends while its picture cache waits on a server that does not answer. ui_tests
// starts it and checks that it ends at once and that no thread was killed by force.
//
// Arguments: data root, server origin, the name of a picture the server serves at once, the name
// of one it is slow to answer. Exit code 0 once the slow fetch reached the server, then main
// returns and the process-wide cache ends with the process.

#include "base/DataFolders.h"
#include "model/Api.h"
#include "ui/ImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
/** JUCE's log (which says when a thread is killed by force) on the standard output. */
struct PrintingLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::printf ("log: %s\n", message.toRawUTF8());
        std::fflush (stdout);
    }
};

void say (const char* line)
{
    std::printf ("%s\n", line);
    std::fflush (stdout);
}

bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 20000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        return 2;

    // made before the cache, so that it is still there when the cache ends after main
    static PrintingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    dorva::setDataRoot (juce::File (juce::String (argv[1])));
    const juce::String origin (argv[2]), quick (argv[3]), silent (argv[4]);
    auto& cache = dorva::ui::ImageCache::instance();

    if (! pumpUntil ([&]
                     { return cache.get (origin + "/pictures/" + quick).isValid(); }))
        return 3;

    say ("picture arrived");
    cache.get (origin + "/pictures/" + silent);

    dorva::Api control (origin + "/api/dorva/v1");

    if (! pumpUntil ([&]
                     { return (int) control.get ("test/state").json["picture_requests"][juce::Identifier (silent)] > 0; }))
        return 4;

    say ("in flight");
    return 0;
}
