// The part of an installed-products scan that is the program's own work, natively: parsing and
// combining the traces of a scan at its limits (1024 machine and 1024 user receipts, 256
// manifests), beside juce::JSON::parse of the same texts alone, the least any reading of them
// costs. bench/InstalledScanBench.cpp times the whole scan under Wine.

#include "BenchTraces.h"
#include "base/ValidationRules.h"
#include "install/InstalledScan.h"

#include <benchmark/benchmark.h>

namespace
{
juce::String receiptFor (const juce::String& code)
{
    return dorva::bench::receiptFor (code, "Bench " + code);
}

using dorva::bench::manifestFor;

struct Traces
{
    Traces()
    {
        for (int i = 0; i < dorva::maxReceiptIndexes; ++i)
        {
            const auto n = juce::String (i).paddedLeft ('0', 4);
            machine["bench-machine-" + n] = receiptFor ("bench-machine-" + n);
            user["bench-user-" + n] = receiptFor ("bench-user-" + n);
        }

        for (int i = 0; i < dorva::maxManifestFiles; ++i)
        {
            const auto code = "bench-manifest-" + juce::String (i).paddedLeft ('0', 4);
            manifests.push_back ({ code, manifestFor (code) });
        }
    }

    dorva::ReceiptTexts machine, user;
    std::vector<dorva::ManifestText> manifests;
    // the roots of a real installation, as the scan passes them
    const juce::StringArray roots { "C:\\Program Files\\Orlvane Audio", "C:\\Program Files (x86)\\Orlvane Audio" };
};

const Traces& traces()
{
    static const Traces t;
    return t;
}

void combineTheTraces (benchmark::State& state)
{
    const auto& t = traces();

    for (auto _ : state)
        benchmark::DoNotOptimize (dorva::combineInstalled (t.machine, t.user, t.manifests, t.roots));
}

void parseTheTextsAsJsonOnly (benchmark::State& state)
{
    const auto& t = traces();

    for (auto _ : state)
    {
        for (const auto* hive : { &t.machine, &t.user })
            for (const auto& [code, text] : *hive)
                benchmark::DoNotOptimize (juce::JSON::parse (text));

        for (const auto& m : t.manifests)
            benchmark::DoNotOptimize (juce::JSON::parse (m.text));
    }
}
} // namespace

BENCHMARK (combineTheTraces)->Unit (benchmark::kMillisecond);
BENCHMARK (parseTheTextsAsJsonOnly)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
