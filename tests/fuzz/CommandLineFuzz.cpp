#include "app/CommandLine.h"

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

// Forwarded command lines come from any process of the session: split and parse whatever arrives.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::wellFormedText (data, size);

    if (! input.has_value())
        return -1;

    const auto& text = *input;
    const auto arguments = dorva::splitCommandLine (text);

    for (const auto elevated : { false, true })
    {
        const auto parsed = dorva::parseCommandLine (arguments, elevated);

        if (parsed.mode == dorva::LaunchMode::runner && (! elevated || arguments.size() != 4 || parsed.job.isEmpty()))
            __builtin_trap();

        if (parsed.mode == dorva::LaunchMode::withLink && ! parsed.link.startsWithIgnoreCase ("orlvane://"))
            __builtin_trap();
    }

    return 0;
}
