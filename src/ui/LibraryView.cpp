#include "ui/LibraryView.h"

#include "base/ProductQueries.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "kit/TextHelpers.h"
#include "l10n/Translations.h"
#include "ui/DrawingCache.h"

#include <algorithm>

namespace dorva::ui
{
using orlvane::ui::Palette;

namespace
{
    constexpr int bannerBand = 38;

    struct ChipKind
    {
        const char* key;
        juce::String label;
    };

    /** The Library page's chips in drawing order. */
    std::vector<ChipKind> chipKinds()
    {
        return { { "all", tr ("All") },
                 { "installed", tr ("Installed") },
                 { "updates", tr ("Updates") },
                 { "plugins", tr ("Plug-ins") },
                 { "apps", tr ("Apps") } };
    }

} // namespace

LibraryView::LibraryView (Dorva& m, Mode modeToUse, std::function<void (const juce::String&)> open)
    : model (m)
    , mode (modeToUse)
    , openProduct (std::move (open))
{
    search.setIndents (38, 0);
    search.onTextChange = [this]
    { update(); };
    search.onEscapeKey = [this]
    {
        search.setText ({}, false);
        update();
    };
    refreshButton.onClick = [this]
    {
        model.refresh();
        // the model tells only when the answer is in: the spinner shows the click at once
        update();
    };
    updateAllButton.onClick = [this]
    { model.updateAll(); };

    viewport.setViewedComponent (&holder, false);
    // no Tab stop of its own: the wheel, and the keys of the cards inside, scroll it
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (10);
    spinner.setSize (34, 34);

    addAndMakeVisible (search);
    addAndMakeVisible (refreshButton);

    if (mode == Mode::library)
    {
        for (const auto& kind : chipKinds())
        {
            chips.push_back (std::make_unique<FilterChip> (kind.key));
            chips.back()->onClick = [this, key = juce::String (kind.key)]
            { choose (key); };
            addChildComponent (*chips.back());
        }
    }

    addChildComponent (updateAllButton);
    addAndMakeVisible (viewport);
    addChildComponent (spinner);

    model.addChangeListener (this);
    update();
}

LibraryView::~LibraryView()
{
    model.removeChangeListener (this);
}

LibraryView::Grid LibraryView::gridFor (int viewportWidth)
{
    Grid grid;
    grid.usableWidth = juce::jmax (300, viewportWidth - 10);
    grid.columns = juce::jmax (1, (grid.usableWidth - 58) / 322);
    grid.cardWidth = (grid.usableWidth - 58 - 6 * grid.columns) / grid.columns;
    grid.cardHeight = 202 + (int) (0.54 * (grid.cardWidth - 16));
    return grid;
}

bool LibraryView::matches (const Dorva& model, const Product& product, const juce::String& key)
{
    if (key == "installed")
        return product.installed.has_value();

    if (key == "updates")
    {
        const auto* task = model.findTask (product.code);
        return hasUpdate (product) || (task != nullptr && ! task->uninstall);
    }

    if (key == "plugins")
        return product.type != "app";

    if (key == "apps")
        return isApp (product);

    return true;
}

juce::String LibraryView::shownKey() const
{
    return mode == Mode::updates ? juce::String ("updates") : filter;
}

void LibraryView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void LibraryView::update()
{
    refreshButton.setTooltip (tr ("Refresh"));
    refreshButton.setSpinning (model.getBusy() > 0);
    updateAllButton.setButtonText (tr ("Update all"));
    search.setTextToShowWhenEmpty (tr ("Search"), Palette::textMuted);

    // the chips' and the summary's numbers, for the paint that follows
    for (auto& [chip, count] : counts)
    {
        count = 0;

        for (const auto& p : model.getProducts())
            if (matches (model, p, chip))
                ++count;
    }

    readyUpdates = (int) std::count_if (model.getProducts().begin(), model.getProducts().end(), [this] (const Product& p)
                                        { return model.canUpdate (p); });

    const auto key = shownKey();
    const auto query = search.getText().trim();
    std::vector<const Product*> shown;

    for (const auto& p : model.getProducts())
        if (matches (model, p, key)
            && (query.isEmpty() || p.name.containsIgnoreCase (query) || p.kind.containsIgnoreCase (query) || p.categoryName.containsIgnoreCase (query)))
            shown.push_back (&p);

    while (cards.size() > shown.size())
        cards.pop_back();

    while (cards.size() < shown.size())
    {
        cards.push_back (std::make_unique<ProductCard> (model, openProduct));
        holder.addAndMakeVisible (*cards.back());
    }

    for (size_t i = 0; i < shown.size(); ++i)
        cards[i]->setProduct (*shown[i]);

    updateAllButton.setVisible (mode == Mode::updates && readyUpdates > 0);
    search.setVisible (mode == Mode::library);
    spinner.setVisible (! model.isCatalogueLoaded());

    resized();

    // the cards repaint themselves; the view only when its own drawing changed
    if (const auto look = drawnLook(); look != lastLook)
    {
        lastLook = look;
        repaint();
    }
}

juce::String LibraryView::drawnLook() const
{
    juce::StringArray parts { currentLanguage(), filter, model.isOnline() ? "online" : "offline", model.isCatalogueLoaded() ? "loaded" : "loading", cards.empty() ? "empty" : "cards", juce::String ((int) model.getProducts().size()) };

    for (const auto& [chip, count] : counts)
        parts.add (juce::String (count));

    parts.add (juce::String (readyUpdates));

    return parts.joinIntoString ("\n");
}

int LibraryView::countOf (const juce::String& key) const
{
    const auto found = counts.find (key);
    return found != counts.end() ? found->second : 0;
}

int LibraryView::bannerHeight() const
{
    return model.isOnline() ? 0 : bannerBand;
}

int LibraryView::headerHeight() const
{
    return juce::jmin (getHeight(), bannerHeight() + (mode == Mode::updates ? 128 : 168));
}

void LibraryView::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto header = headerHeight();
    viewport.setBounds (0, header, w, h - header);

    const auto top = bannerHeight() + 36;
    const auto left = 40;
    auto room = juce::jmax (0, w - 80);

    const auto takeGap = [&room]
    { room -= juce::jmin (10, room); };

    if (mode == Mode::updates && updateAllButton.isVisible())
    {
        const auto width = juce::jmin (room, updateAllButton.getIdealWidth());
        updateAllButton.setBounds (left + room - width, top, width, 40);
        room -= width;
        takeGap();
    }

    const auto refreshWidth = juce::jmin (room, 40);
    refreshButton.setBounds (left + room - refreshWidth, top, refreshWidth, 40);
    room -= refreshWidth;
    takeGap();

    const auto slot = juce::jmin (room, juce::jlimit (160, 260, room - 300));
    const auto width = juce::jlimit (160, 260, room - slot - 300);
    search.setBounds (left + (room - slot) + (slot - width) / 2, top, width, 40);

    spinner.setTopLeftPosition (w / 2 - 17, header + (h - header) / 2 - 57);
    layOutChips();
    layOutGrid();
}

void LibraryView::layOutGrid()
{
    const auto grid = gridFor (viewport.getWidth());
    const auto count = (int) cards.size();

    for (int i = 0; i < count; ++i)
        cards[(size_t) i]->setBounds (32 + (grid.cardWidth + 6) * (i % grid.columns), (grid.cardHeight + 6) * (i / grid.columns), grid.cardWidth, grid.cardHeight);

    const auto rows = (count + grid.columns - 1) / grid.columns;
    holder.setSize (grid.usableWidth, juce::jmax (viewport.getHeight(), (grid.cardHeight + 6) * rows + 32));
}

//==============================================================================
void LibraryView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    DrawingCache::shared().draw (
        g, "library-backdrop", getLocalBounds(), [w] (juce::Graphics& b)
        {
                                     b.fillAll (Palette::window);
                                     orlvane::ui::drawGlow (b, { w - 120.0f, -40.0f }, 420.0f, Palette::accent, 0.06f); },
        true);

    if (! model.isOnline())
        paintBanner (g);

    const auto top = (float) bannerHeight();
    const auto textWidth = juce::jmax (0.0f, w - 80.0f);

    g.setColour (Palette::text);
    g.setFont (orlvane::ui::font (30.0f, 700));
    g.drawText (mode == Mode::updates ? tr ("Updates") : tr ("Library"), juce::Rectangle<float> (40.0f, top + 30.0f, textWidth, 40.0f), juce::Justification::centredLeft, false);

    juce::String summary;

    if (mode == Mode::updates)
    {
        const auto n = readyUpdates;
        summary = n == 0 ? tr ("Everything is up to date.") : trPlural (n, "{0} update ready to install|{0} updates ready to install");
    }
    else
    {
        summary = trPlural ((int) model.getProducts().size(), "{0} product|{0} products") + orlvane::ui::separator()
                  + trPlural (countOf ("installed"), "{0} installed|{0} installed");
    }

    g.setColour (Palette::textTertiary);
    g.setFont (orlvane::ui::font (15.0f, 500));
    g.drawText (summary, juce::Rectangle<float> (40.0f, top + 70.0f, textWidth, 24.0f), juce::Justification::centredLeft, true);

    paintBody (g, top + (mode == Mode::library ? 168.0f : 128.0f));
}

void LibraryView::paintBanner (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    g.setColour (Palette::warning.withAlpha (0.1f));
    g.fillRect (0.0f, 0.0f, w, (float) bannerBand);
    g.setColour (Palette::warning.withAlpha (0.35f));
    g.fillRect (0.0f, (float) bannerBand - 1.0f, w, 1.0f);
    orlvane::ui::drawIcon (g, orlvane::ui::Icon::error, { 40.0f, 10.5f, 16.0f, 16.0f }, Palette::warning, 1.6f);
    g.setColour (Palette::warning.brighter (0.3f));
    g.setFont (orlvane::ui::font (13.5f, 500));
    g.drawText (tr ("Offline. You see the library saved on this computer; installed products keep working."),
                juce::Rectangle<float> (66.0f, 0.0f, juce::jmax (0.0f, w - 66.0f), 37.0f),
                juce::Justification::centredLeft,
                true);
}

void LibraryView::layOutChips()
{
    chipHits.clear();
    auto x = 40.0f;
    const auto top = (float) bannerHeight() + 124.0f;
    const auto kinds = chipKinds();

    for (size_t i = 0; i < chips.size(); ++i)
    {
        auto& chip = *chips[i];
        const auto& key = chip.getKey();
        const auto count = countOf (key);
        const auto selected = key == filter;

        // a chip that takes nothing is left out, unless it is "All" or the filter
        chip.setVisible (count > 0 || key == "all" || selected);

        if (! chip.isVisible())
            continue;

        const juce::Rectangle<float> area (x, top, FilterChip::widthFor (kinds[i].label, count), 32.0f);
        chip.show (kinds[i].label, count, selected, area);
        chipHits.push_back ({ key, area });
        x = area.getRight() + 8.0f;
    }
}

void LibraryView::choose (const juce::String& key)
{
    if (key == filter)
        return;

    filter = key;
    update();
    viewport.setViewPosition (0, 0);
}

FilterChip* LibraryView::getChip (const juce::String& key) const
{
    for (const auto& chip : chips)
        if (chip->getKey() == key)
            return chip.get();

    return nullptr;
}

juce::String LibraryView::getHoveredChip() const
{
    for (const auto& chip : chips)
        if (chip->isVisible() && chip->isOver())
            return chip->getKey();

    return {};
}

void LibraryView::paintBody (juce::Graphics& g, float top)
{
    const auto w = (float) getWidth();
    const auto room = (float) getHeight() - top;

    if (! model.isCatalogueLoaded())
    {
        g.setColour (Palette::textTertiary);
        g.setFont (orlvane::ui::font (15.0f, 500));
        g.drawText (tr ("Loading your library..."), juce::Rectangle<float> (0.0f, top + room / 2.0f - 10.0f, w, 24.0f), juce::Justification::centred, false);
        return;
    }

    if (! cards.empty())
        return;

    const auto updates = mode == Mode::updates;
    const juce::Rectangle<float> circle (w / 2.0f - 32.0f, top + 60.0f, 64.0f, 64.0f);
    g.setColour ((updates ? Palette::success : Palette::textMuted).withAlpha (0.12f));
    g.fillEllipse (circle);
    orlvane::ui::drawIcon (g, updates ? orlvane::ui::Icon::installed : orlvane::ui::Icon::search, { circle.getX() + 19.0f, circle.getY() + 19.0f, 26.0f, 26.0f }, updates ? Palette::success : Palette::textTertiary, 1.8f);

    g.setColour (Palette::textSecondary);
    g.setFont (orlvane::ui::font (16.0f, 600));
    g.drawText (updates ? tr ("Everything is up to date.") : tr ("No products match."), juce::Rectangle<float> (0.0f, top + 144.0f, w, 24.0f), juce::Justification::centred, false);
}

void LibraryView::paintOverChildren (juce::Graphics& g)
{
    if (search.isVisible())
    {
        const auto b = search.getBounds().toFloat();
        const auto focused = search.hasKeyboardFocus (true);
        orlvane::ui::drawIcon (g, orlvane::ui::Icon::search, { b.getX() + 13.0f, b.getCentreY() - 8.5f, 17.0f, 17.0f }, focused ? Palette::accent : Palette::textMuted, 1.6f);
    }

    if (onPainted != nullptr)
        onPainted();
}

} // namespace dorva::ui
