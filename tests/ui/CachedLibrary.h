#pragma once

// A model that starts from a library cached on this computer (a stored session and its
// library.json in the current data folders) with no server to reach: it shows what was cached
// and goes offline at its first refresh. The library views' layout tests and the broadcast
// benchmark build their catalogues here.

#include "BuildConfig.h"
#include "model/Dorva.h"
#include "model/Library.h"
#include "model/Session.h"

namespace dorva::test
{
inline juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        o->setProperty (name, value);
    return juce::var (o);
}

/** A catalogue entry as the server writes one. */
inline juce::var productJson (const juce::String& code, const juce::String& name, const juce::String& type, const juce::String& status = {}, bool withRelease = true)
{
    auto product = jsonObject ({ { "code", code },
                                 { "slug", code },
                                 { "type", type },
                                 { "status", status },
                                 { "name", name },
                                 { "full_name", "Orlvane " + name },
                                 { "kind", type == "app" ? "Standalone studio" : "Stereo effect" },
                                 { "category", jsonObject ({ { "key", type == "app" ? "apps" : "effects" }, { "name", type == "app" ? "Applications" : "Effects" } }) },
                                 { "summary", "A product made for the views' tests, with a summary long enough to wrap onto a second line of the panel." },
                                 { "url", "https://localhost/products/" + code },
                                 { "accent", "#5b8def" } });

    if (withRelease)
    {
        juce::Array<juce::var> notes { "Faster start.", "New presets." };
        product.getDynamicObject()->setProperty ("release", jsonObject ({ { "version", "1.2.0" }, { "date", "2024-03-05" }, { "notes", notes }, { "file", jsonObject ({ { "name", code + "-Setup.exe" }, { "sha256", juce::String::repeatedString ("ab", 32) }, { "size", 3 * 1024 * 1024 } }) } }));
    }

    return product;
}

/** count products, every third one an app. */
inline juce::var syntheticCatalogue (int count)
{
    juce::Array<juce::var> products;

    for (int i = 0; i < count; ++i)
        products.add (productJson ("product-" + juce::String (i), "Product " + juce::String (i), i % 3 == 2 ? "app" : "plugin"));

    return jsonObject ({ { "products", products } });
}

inline juce::var catalogueOf (const juce::Array<juce::var>& products)
{
    return jsonObject ({ { "products", products } });
}

/** Stores a session and the catalogue as the cached library of the current data folders; an
    empty catalogue stores the session only (nothing was ever loaded). */
inline bool storeCachedLibrary (const juce::var& catalogue)
{
    if (! saveSession ({ juce::String (buildconfig::sessionTokenPrefix) + "uiviews", "views@example.com" }))
        return false;

    if (! catalogue.isVoid())
        saveLibrary (catalogue, jsonObject ({ { "email", "views@example.com" }, { "name", "Views Test" } }));

    return true;
}

/** A model whose server cannot be reached: every call fails at once as "network". */
inline Dorva::Options unreachableServer()
{
    Dorva::Options o;
    o.apiBaseAddress = "https://localhost:9/api/dorva/v1";
    o.holdJobs = true;
    return o;
}
} // namespace dorva::test
