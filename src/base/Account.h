#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** The signed-in account; an empty one stands for no account. */
struct Account
{
    juce::String email;
    juce::String name;

    bool isEmpty() const { return email.isEmpty() && name.isEmpty(); }

    bool operator== (const Account& other) const { return email == other.email && name == other.name; }
    bool operator!= (const Account& other) const { return ! operator== (other); }
};

/** Replaces the account with one built from a JSON object; any other value keeps it as it is. */
void parseAccount (Account& account, const juce::var& value);
} // namespace dorva
