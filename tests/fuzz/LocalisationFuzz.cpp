#include "l10n/Formatting.h"
#include "l10n/Translations.h"

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>

// Release dates and the arguments of messages come from the server: any text must come back
// either as a date or unchanged, and filling it into a message must not go wrong.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = dorva::fuzz::wellFormedText (data, size);

    if (! input.has_value() || size == 0)
        return -1;

    const auto& text = *input;

    for (const auto* language : { "en", "pl" })
    {
        dorva::setLanguage (language);
        const auto date = dorva::formatIsoDate (text);

        if (date != text)
        {
            // "5 Mar 2024": day, month abbreviation, year
            const auto parts = juce::StringArray::fromTokens (date, " ", {});

            if (parts.size() != 3 || parts[0].getIntValue() < 1 || parts[0].getIntValue() > 31 || parts[2].getIntValue() < 1970)
                __builtin_trap();
        }

        const auto message = dorva::trFormat ("Downloading {0} of {1}", { text, text });

        if (! message.contains (text))
            __builtin_trap();

        dorva::trPlural ((int) text.hashCode(), "{0} product|{0} products");
    }

    return 0;
}
