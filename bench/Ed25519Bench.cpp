#include "base/crypto/Ed25519.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace
{
// One key pair, message and signature, made by libsodium, that both verifiers check.
struct Inputs
{
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey {};
    std::array<unsigned char, 150> message {};
    std::array<unsigned char, crypto_sign_BYTES> signature {};

    Inputs()
    {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed {};
        std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey {};

        for (size_t i = 0; i < seed.size(); ++i)
            seed[i] = (unsigned char) (i * 7 + 1);

        for (size_t i = 0; i < message.size(); ++i)
            message[i] = (unsigned char) (i * 13 + 5);

        crypto_sign_seed_keypair (publicKey.data(), secretKey.data(), seed.data());
        crypto_sign_detached (signature.data(), nullptr, message.data(), message.size(), secretKey.data());
    }
};

const Inputs& inputs()
{
    static const Inputs i;
    return i;
}

void verifyEd25519Ours (benchmark::State& state)
{
    const auto& in = inputs();

    for (auto _ : state)
        benchmark::DoNotOptimize (dorva::verifyEd25519 (in.publicKey.data(), in.message.data(), in.message.size(), in.signature.data()));
}

void verifyLibsodium (benchmark::State& state)
{
    const auto& in = inputs();

    for (auto _ : state)
        benchmark::DoNotOptimize (crypto_sign_verify_detached (in.signature.data(), in.message.data(), in.message.size(), in.publicKey.data()));
}

BENCHMARK (verifyEd25519Ours)->Unit (benchmark::kMicrosecond)->Repetitions (5);
BENCHMARK (verifyLibsodium)->Unit (benchmark::kMicrosecond)->Repetitions (5);

/** Prints as usual and keeps each benchmark's median time (or its only time, without repetitions). */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto& name = run.run_name.function_name;

            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                medians[name] = run.GetAdjustedRealTime();
        }
    }

    std::map<std::string, double> medians;
};
} // namespace

int main (int argc, char** argv)
{
    if (sodium_init() < 0)
        return 1;

    const auto& in = inputs();

    if (! dorva::verifyEd25519 (in.publicKey.data(), in.message.data(), in.message.size(), in.signature.data())
        || crypto_sign_verify_detached (in.signature.data(), in.message.data(), in.message.size(), in.publicKey.data()) != 0)
    {
        std::fprintf (stderr, "the verifiers disagree about the benchmark's signature\n");
        return 1;
    }

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const auto ours = reporter.medians.find ("verifyEd25519Ours");
    const auto theirs = reporter.medians.find ("verifyLibsodium");

    if (ours != reporter.medians.end() && theirs != reporter.medians.end() && theirs->second > 0)
        std::printf ("verifyEd25519 / libsodium time ratio: %.2f\n", ours->second / theirs->second);

    return 0;
}
