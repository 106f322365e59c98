#include "model/Catalogue.h"

#include "BuildConfig.h"
#include "base/JsonText.h"
#include "base/ProgramConstants.h"
#include "base/ValidationRules.h"

namespace dorva
{
namespace
{
    // made once: an Identifier made from a text looks it up in JUCE's shared pool, under its
    // lock, and a large catalogue reads some 40,000 members
    namespace member
    {
        const juce::Identifier accent ("accent");
        const juce::Identifier account ("account");
        const juce::Identifier category ("category");
        const juce::Identifier code ("code");
        const juce::Identifier date ("date");
        const juce::Identifier dorva ("dorva");
        const juce::Identifier file ("file");
        const juce::Identifier fullName ("full_name");
        const juce::Identifier image ("image");
        const juce::Identifier key ("key");
        const juce::Identifier kind ("kind");
        const juce::Identifier links ("links");
        const juce::Identifier name ("name");
        const juce::Identifier notes ("notes");
        const juce::Identifier products ("products");
        const juce::Identifier published ("published");
        const juce::Identifier release ("release");
        const juce::Identifier sha256 ("sha256");
        const juce::Identifier size ("size");
        const juce::Identifier slug ("slug");
        const juce::Identifier status ("status");
        const juce::Identifier summary ("summary");
        const juce::Identifier support ("support");
        const juce::Identifier type ("type");
        const juce::Identifier url ("url");
        const juce::Identifier version ("version");
    } // namespace member

    ProductRelease parseRelease (const juce::var& release)
    {
        ProductRelease r;
        r.version = jsonText (release, member::version);
        r.date = jsonText (release, member::date);
        r.published = (bool) release.getProperty (member::published, true);

        if (const auto* notes = release.getProperty (member::notes, {}).getArray())
            for (const auto& note : *notes)
                r.notes.add (jsonText (note));

        const auto file = release.getProperty (member::file, {});
        r.fileName = jsonText (file, member::name);
        r.fileSha256 = jsonText (file, member::sha256);
        r.fileSize = (juce::int64) file.getProperty (member::size, 0);
        return r;
    }

    Product parseProduct (const juce::var& entry)
    {
        Product p;
        p.code = jsonText (entry, member::code);
        p.slug = jsonText (entry, member::slug);
        p.type = jsonText (entry, member::type);
        p.status = jsonText (entry, member::status);
        p.name = jsonText (entry, member::name);
        p.fullName = jsonText (entry, member::fullName);
        p.kind = jsonText (entry, member::kind);

        const auto category = entry.getProperty (member::category, {});
        p.categoryKey = jsonText (category, member::key);
        p.categoryName = jsonText (category, member::name);

        p.summary = jsonText (entry, member::summary);
        p.image = jsonText (entry, member::image);
        p.url = jsonText (entry, member::url);
        p.accent = parseAccent (jsonText (entry, member::accent));

        const auto release = entry.getProperty (member::release, {});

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

    if (const auto* entries = answer.getProperty (member::products, {}).getArray())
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

    const auto dorva = answer.getProperty (member::dorva, {});

    // only this program's own code may be offered as its update: a product's installer would be
    // run with the switches that let it close this program, and the runner refuses it anyway
    if (isJsonObject (dorva) && jsonText (dorva, member::code) == juce::String (buildconfig::programCode))
    {
        const auto version = jsonText (dorva, member::version);
        catalogue.latestDorvaVersion = isNewerVersion (version, programVersion) ? version : juce::String();
        catalogue.dorvaCode = buildconfig::programCode;
    }
    else
    {
        catalogue.latestDorvaVersion = {};
        catalogue.dorvaCode = {};
    }

    const auto links = answer.getProperty (member::links, {});
    catalogue.accountUrl = jsonText (links, member::account);
    catalogue.supportUrl = jsonText (links, member::support);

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
