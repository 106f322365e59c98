// The installed-products scan at its limits under Wine: 1024 machine and 1024 user receipts and
// 256 manifests (half in each folder) written into the prefix, then scanInstalled() timed over
// repeated runs beside the bare reads of the same keys and files (RawInstalledReads.c), in
// turns. Everything written is removed again at the end, keys and folders that did not exist
// before included.
//
//     installed_scan_bench [ROUNDS, default 31]

#include "RawInstalledReads.h"

#include "BenchTraces.h"
#include "base/ValidationRules.h"
#include "install/InstalledScan.h"
#include "platform/Registry.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
using dorva::platform::RegistryHive;

constexpr int receiptsPerHive = dorva::maxReceiptIndexes;
constexpr int manifestsPerFolder = dorva::maxManifestFiles / 2;

juce::String codeOf (const char* kind, int index)
{
    return "bench-" + juce::String (kind) + "-" + juce::String (index).paddedLeft ('0', 4);
}

juce::String receiptFor (const juce::String& code)
{
    return dorva::bench::receiptFor (code, "Bench " + code.fromFirstOccurrenceOf ("bench-", false, false));
}

using dorva::bench::manifestFor;

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** What the bench writes, and takes away again: only its own keys and files, and the parents
    it had to make. */
class BenchTraces
{
public:
    BenchTraces()
    {
        for (const auto* key : { "Software\\Orlvane Audio", dorva::receiptsKey })
            for (auto hive : hives)
                if (! dorva::platform::registryKeyExists (hive, key))
                    madeKeys.push_back ({ hive, key });

        // "Orlvane Audio\Installed" and its parent, the inner one first
        for (const auto& folder : dorva::manifestFolders())
            for (const auto& f : { folder, folder.getParentDirectory() })
                if (folder != juce::File() && ! f.isDirectory())
                    madeFolders.add (f);
    }

    ~BenchTraces() { removeAll(); }

    bool write()
    {
        for (int i = 0; i < receiptsPerHive; ++i)
        {
            for (auto [hive, kind] : { std::pair { RegistryHive::localMachine, "machine" }, std::pair { RegistryHive::currentUser, "user" } })
            {
                const auto code = codeOf (kind, i);
                keys.push_back ({ hive, juce::String (dorva::receiptsKey) + "\\" + code });

                if (! dorva::platform::writeRegistryString (hive, keys.back().second, "receipt", receiptFor (code)))
                    return false;
            }
        }

        for (const auto& folder : dorva::manifestFolders())
        {
            if (folder == juce::File() || ! folder.createDirectory().wasOk())
                return false;

            for (int i = 0; i < manifestsPerFolder; ++i)
            {
                const auto code = codeOf ("manifest", (int) files.size());
                files.add (folder.getChildFile (code + ".json"));

                if (! files.getReference (files.size() - 1).replaceWithText (manifestFor (code)))
                    return false;
            }
        }

        return true;
    }

    void removeAll()
    {
        for (const auto& [hive, key] : keys)
            dorva::platform::deleteRegistryKey (hive, key);

        keys.clear();

        for (const auto& file : files)
            file.deleteFile();

        files.clear();

        // the innermost first; a key or folder that holds something else stays
        for (auto k = madeKeys.rbegin(); k != madeKeys.rend(); ++k)
            if (dorva::platform::registrySubkeyNames (k->first, k->second, 1, 128).isEmpty())
                dorva::platform::deleteRegistryKey (k->first, k->second);

        madeKeys.clear();

        for (const auto& folder : madeFolders)
            if (folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
                folder.deleteFile();

        madeFolders.clear();
    }

private:
    static constexpr RegistryHive hives[] = { RegistryHive::localMachine, RegistryHive::currentUser };

    std::vector<std::pair<RegistryHive, juce::String>> keys, madeKeys;
    juce::Array<juce::File> files, madeFolders;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int rounds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 31;

    const auto folders = dorva::manifestFolders();

    if (folders.size() != 2 || folders[0] == juce::File() || folders[1] == juce::File())
    {
        std::fprintf (stderr, "this system has no manifest folders\n");
        return 1;
    }

    const auto before = dorva::scanInstalled().size();
    BenchTraces traces;

    if (! traces.write())
    {
        std::fprintf (stderr, "could not write the receipts and manifests\n");
        return 1;
    }

    std::vector<double> ours, raw, ratios;
    size_t found = 0;
    int read = 0;

    // in turns, so that a slower phase of the machine falls on both alike
    for (int round = 0; round < rounds; ++round)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        found = dorva::scanInstalled().size();
        ours.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        start = juce::Time::getMillisecondCounterHiRes();
        read = rawInstalledReads (folders[0].getFullPathName().toWideCharPointer(), folders[1].getFullPathName().toWideCharPointer());
        raw.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        ratios.push_back (ours.back() / raw.back());
    }

    // where a scan's time goes, once more step by step
    std::vector<double> machine, user, manifests, combine;

    for (int round = 0; round < rounds; ++round)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        const auto m = dorva::readReceipts (RegistryHive::localMachine);
        auto end = juce::Time::getMillisecondCounterHiRes();
        machine.push_back (end - start);
        const auto u = dorva::readReceipts (RegistryHive::currentUser);
        start = juce::Time::getMillisecondCounterHiRes();
        user.push_back (start - end);
        const auto texts = dorva::readManifests (folders);
        end = juce::Time::getMillisecondCounterHiRes();
        manifests.push_back (end - start);
        dorva::combineInstalled (m, u, texts, dorva::allowedProgramRoots());
        combine.push_back (juce::Time::getMillisecondCounterHiRes() - end);
    }

    traces.removeAll();
    const auto after = dorva::scanInstalled().size();

    std::printf ("receipts %d per hive, manifests %d; products found %d (before and after the bench: %d, %d), traces read raw %d\n",
                 receiptsPerHive,
                 manifestsPerFolder * 2,
                 (int) found,
                 (int) before,
                 (int) after,
                 read);
    std::printf ("scanInstalled     median %7.2f ms  (min %.2f, max %.2f)  goal < 50 ms\n", median (ours), *std::min_element (ours.begin(), ours.end()), *std::max_element (ours.begin(), ours.end()));
    std::printf ("bare Win32 reads  median %7.2f ms  (min %.2f, max %.2f)\n", median (raw), *std::min_element (raw.begin(), raw.end()), *std::max_element (raw.begin(), raw.end()));
    std::printf ("time ratio scanInstalled / bare reads: %.2f (median of %d rounds; %.2f to %.2f)\n", median (ratios), rounds, *std::min_element (ratios.begin(), ratios.end()), *std::max_element (ratios.begin(), ratios.end()));
    std::printf ("  of which: machine receipts %.2f ms, user receipts %.2f ms, manifests %.2f ms, parsing and combining %.2f ms (medians)\n",
                 median (machine),
                 median (user),
                 median (manifests),
                 median (combine));
    return after == before ? 0 : 1;
}
