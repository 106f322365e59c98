// Round trips of "catalog" through the program's server client, for bench/api-roundtrip.sh.
// Prints the median and mean time of one request in milliseconds.

#include "model/Api.h"
#include "model/MachineIdentity.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: api_roundtrip_bench BASE-ADDRESS [REQUESTS [TOKEN]]\n       api_roundtrip_bench --machine\n");
        return 2;
    }

    // the machine a session for this client must be granted to: its requests claim it
    if (std::string (argv[1]) == "--machine")
    {
        std::printf ("%s\n", dorva::machineIdentifier().toRawUTF8());
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    dorva::Api api (argv[1]);
    const int requests = argc > 2 ? std::max (1, std::atoi (argv[2])) : 200;

    if (argc > 3)
        api.setToken (argv[3]);
    const dorva::Api::Parameters parameters { { "platform", "windows" }, { "lang", "en" } };

    // the first request of a process pays for loading the system's roots
    if (const auto first = api.get ("catalog", parameters); ! first.isSuccess())
    {
        std::fprintf (stderr, "catalog failed: %s %s\n", first.error.toRawUTF8(), first.message.toRawUTF8());
        return 1;
    }

    std::vector<double> times;

    for (int i = 0; i < requests; ++i)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto result = api.get ("catalog", parameters);
        times.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        if (! result.isSuccess())
        {
            std::fprintf (stderr, "catalog failed: %s\n", result.error.toRawUTF8());
            return 1;
        }
    }

    std::sort (times.begin(), times.end());
    double sum = 0;
    for (auto t : times)
        sum += t;

    std::printf ("%.3f %.3f\n", times[times.size() / 2], sum / (double) times.size());
    return 0;
}
