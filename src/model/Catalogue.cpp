#include "model/Catalogue.h"

#include "BuildConfig.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ValidationRules.h"

namespace dorva
{
namespace
{
    ProductRelease parseRelease (const juce::var& release)
    {
        ProductRelease r;
        r.version = jsonText (release, "version");
        r.date = jsonText (release, "date");
        r.published = (bool) release.getProperty ("published", true);

        if (const auto* notes = release.getProperty ("notes", {}).getArray())
            for (const auto& note : *notes)
                r.notes.add (jsonText (note));

        const auto file = release.getProperty ("file", {});
        r.fileName = jsonText (file, "name");
        r.fileSha256 = jsonText (file, "sha256");
        r.fileSize = (juce::int64) file.getProperty ("size", 0);
        return r;
    }

    Product parseProduct (const juce::var& entry)
    {
        Product p;
        p.code = jsonText (entry, "code");
        p.slug = jsonText (entry, "slug");
        p.type = jsonText (entry, "type");
        p.status = jsonText (entry, "status");
        p.name = jsonText (entry, "name");
        p.fullName = jsonText (entry, "full_name");
        p.kind = jsonText (entry, "kind");

        const auto category = entry.getProperty ("category", {});
        p.categoryKey = jsonText (category, "key");
        p.categoryName = jsonText (category, "name");

        p.summary = jsonText (entry, "summary");
        p.image = jsonText (entry, "image");
        p.url = jsonText (entry, "url");
        p.accent = parseAccent (jsonText (entry, "accent"));

        const auto release = entry.getProperty ("release", {});

        if (isJsonObject (release))
            p.release = parseRelease (release);

        return p;
    }
} // namespace

juce::uint32 parseAccent (const juce::String& text)
{
    if (text.length() != 7 || ! text.startsWithChar ('#'))
        return defaultProductAccent;

    return 0xff000000u | ((juce::uint32) text.substring (1).getHexValue32() & 0x00ffffffu);
}

void attachInstalled (std::vector<Product>& products,
                      const InstalledProducts& installed,
                      const InstalledHashes& installedByDorva)
{
    for (auto& product : products)
    {
        const auto record = installed.find (product.code);
        product.installed = record != installed.end() ? std::optional<InstalledProduct> (record->second) : std::nullopt;

        const auto hash = installedByDorva.find (product.code);
        product.installedByDorva = hash != installedByDorva.end() ? hash->second : juce::String();
    }
}

void parseCatalogue (Catalogue& catalogue,
                     const juce::var& answer,
                     const InstalledProducts& installed,
                     const InstalledHashes& installedByDorva)
{
    catalogue.catalogueJson = answer;

    std::vector<Product> products;

    if (const auto* entries = answer.getProperty ("products", {}).getArray())
    {
        products.reserve ((size_t) entries->size());

        for (const auto& entry : *entries)
        {
            auto product = parseProduct (entry);

            if (isValidProductCode (product.code))
                products.push_back (std::move (product));
        }
    }

    catalogue.products = std::move (products);
    catalogue.catalogueLoaded = true;

    const auto dorva = answer.getProperty ("dorva", {});

    // only this program's own code may be offered as its update: a product's installer would be
    // run with the switches that let it close this program, and the runner refuses it anyway
    if (isJsonObject (dorva) && jsonText (dorva, "code") == juce::String (buildconfig::programCode))
    {
        const auto version = jsonText (dorva, "version");
        catalogue.latestDorvaVersion = isNewerVersion (version, programVersion) ? version : juce::String();
        catalogue.dorvaCode = buildconfig::programCode;
    }
    else
    {
        catalogue.latestDorvaVersion = {};
        catalogue.dorvaCode = {};
    }

    const auto links = answer.getProperty ("links", {});
    catalogue.accountUrl = jsonText (links, "account");
    catalogue.supportUrl = jsonText (links, "support");

    attachInstalled (catalogue.products, installed, installedByDorva);
}

const Product* findProduct (const Catalogue& catalogue, const juce::String& code)
{
    for (const auto& product : catalogue.products)
        if (product.code == code)
            return &product;

    return nullptr;
}

Product* findProduct (Catalogue& catalogue, const juce::String& code)
{
    return const_cast<Product*> (findProduct (static_cast<const Catalogue&> (catalogue), code));
}
} // namespace dorva
