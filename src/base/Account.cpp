#include "base/Account.h"

#include "base/JsonText.h"

namespace dorva
{
void parseAccount (Account& account, const juce::var& value)
{
    if (! isJsonObject (value))
        return;

    account = { jsonText (value, "email"), jsonText (value, "name") };
}
} // namespace dorva
