#pragma once

#include "base/Product.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace dorva
{
/** What the model keeps from the last catalogue answer. */
struct Catalogue
{
    std::vector<Product> products;

    /** The newest version of this program, kept only when it is newer than the running one and
        offered under this program's own code. */
    juce::String latestDorvaVersion;

    /** The product code of this program's own installer, kept only when it is the code this
        program was built with (a "dorva" member with another code is ignored as a whole). */
    juce::String dorvaCode;

    juce::String accountUrl;
    juce::String supportUrl;

    /** The whole answer as received, for the library cache. */
    juce::var catalogueJson;

    /** Set by every parse of an answer, including one without products. */
    bool catalogueLoaded = false;
};

/** Replaces every catalogue value from a catalogue answer; entries whose code is not a valid
    product code are dropped. Each product gets the installed record and installer hash of its
    code. Does not broadcast anything. */
void parseCatalogue (Catalogue& catalogue,
                     const juce::var& answer,
                     const InstalledProducts& installed,
                     const InstalledHashes& installedByDorva);

/** Gives every product the installed record and the installer hash of its code, clearing those
    it has none for. */
void attachInstalled (std::vector<Product>& products,
                      const InstalledProducts& installed,
                      const InstalledHashes& installedByDorva);

/** The first product with that code, or nullptr. The pointer lasts until the products change. */
const Product* findProduct (const Catalogue& catalogue, const juce::String& code);
Product* findProduct (Catalogue& catalogue, const juce::String& code);

/** The colour of an "accent" text: "#" and six hexadecimal digits, with alpha forced opaque;
    any other text gives the default. */
juce::uint32 parseAccent (const juce::String& text);
} // namespace dorva
