// The model's operations on what is installed: the rescan and starting an application.

#include "install/InstalledProducts.h"
#include "l10n/Translations.h"
#include "model/Dorva.h"

namespace dorva
{
namespace
{
    bool sameRecord (const InstalledProduct& a, const InstalledProduct& b)
    {
        return a.source == b.source
               && a.product == b.product
               && a.name == b.name
               && a.version == b.version
               && a.installedAt == b.installedAt
               && a.components.getAllKeys() == b.components.getAllKeys()
               && a.components.getAllValues() == b.components.getAllValues()
               && a.uninstaller == b.uninstaller
               && a.valid == b.valid;
    }

    bool sameProducts (const InstalledProducts& a, const InstalledProducts& b)
    {
        return a.size() == b.size()
               && std::equal (a.begin(), a.end(), b.begin(), [] (const auto& x, const auto& y)
                              { return x.first == y.first && sameRecord (x.second, y.second); });
    }
} // namespace

bool Dorva::refreshInstalled()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto scanned = scanInstalled();
    const auto changed = ! sameProducts (scanned, installed);

    installed = std::move (scanned);
    lastInstalledScan = now();
    attachInstalled (catalogue.products, installed, installedByDorva);
    return changed;
}

void Dorva::openApp (const juce::String& code)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto* product = findProduct (code);

    if (product == nullptr || ! product->installed.has_value())
        return;

    const auto path = standalonePath (*product->installed);

    if (path.isEmpty())
        return;

    if (! juce::File (path).startAsProcess())
        notify (trFormat ("{0} could not be started.", { product->name }), true);
}
} // namespace dorva
