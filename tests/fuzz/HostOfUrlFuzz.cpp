#include "base/ValidationRules.h"

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

// Addresses come from the server's answers: hostOfUrl must hold up for any text and only ever
// return a host made of the allowed characters.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::wellFormedText (data, size);

    if (! input.has_value())
        return -1;

    const auto& url = *input;
    const auto host = dorva::hostOfUrl (url);

    if (host.isNotEmpty())
    {
        if (host != host.toLowerCase() || host.startsWithChar ('.') || host.endsWithChar ('.'))
            __builtin_trap();

        if (! host.startsWithChar ('[') && ! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-"))
            __builtin_trap();
    }

    if (dorva::isSafeUrl (url) && host.isEmpty())
        __builtin_trap();

    return 0;
}
