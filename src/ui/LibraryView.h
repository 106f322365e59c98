#pragma once

#include "kit/DorvaButton.h"
#include "kit/IconButton.h"
#include "kit/Spinner.h"
#include "kit/TextInput.h"
#include "model/Dorva.h"
#include "ui/FilterChip.h"
#include "ui/ProductCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace dorva::ui
{
/** The catalogue as a scrolling grid of product cards: the Library page (every product, with
    filter chips and a search field) or the Updates page (the products with an update or a
    running install). It rebuilds itself on every change of the model. */
class LibraryView : public juce::Component,
                    public juce::ChangeListener
{
public:
    enum class Mode
    {
        library = 0,
        updates = 1
    };

    LibraryView (Dorva& model, Mode mode, std::function<void (const juce::String&)> openProduct);
    ~LibraryView() override;

    /** The grid's columns and card size for a usable width (never taken below 300). */
    struct Grid
    {
        int usableWidth, columns, cardWidth, cardHeight;
    };
    static Grid gridFor (int viewportWidth);

    /** Whether a product belongs under a chip's key ("all", "installed", "updates", "plugins",
        "apps"; any other key takes every product). */
    static bool matches (const Dorva& model, const Product& product, const juce::String& key);

    /** The chips as the last layout placed them (those shown). */
    struct Chip
    {
        juce::String key;
        juce::Rectangle<float> bounds;
    };
    const std::vector<Chip>& getChipHitList() const noexcept { return chipHits; }
    const juce::String& getFilter() const noexcept { return filter; }
    /** The key of the chip under the pointer, empty for none. */
    juce::String getHoveredChip() const;
    /** The chip of a key ("all", "installed", "updates", "plugins", "apps"). */
    FilterChip* getChip (const juce::String& key) const;

    /** The cards in the order shown, and the children a user reaches. */
    const std::vector<std::unique_ptr<ProductCard>>& getCards() const noexcept { return cards; }
    juce::TextEditor& getSearchInput() noexcept { return search; }
    orlvane::ui::IconButton& getRefreshButton() noexcept { return refreshButton; }
    orlvane::ui::DorvaButton& getUpdateAllButton() noexcept { return updateAllButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    /** The updates the Updates page's summary counts and "Update all" starts. */
    int getReadyUpdateCount() const noexcept { return readyUpdates; }
    const orlvane::ui::Spinner& getSpinner() const noexcept { return spinner; }

    /** Reads the model again: shown products, cards, buttons, layout. */
    void update();

    /** Called at the end of every paint of the view, its cards included (a measuring run of the
        program hears of its first library on the screen through it). */
    std::function<void()> onPainted;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    /** How many products the chip's key takes, as the last update step counted them. */
    int countOf (const juce::String& key) const;
    int bannerHeight() const;
    int headerHeight() const;
    juce::String shownKey() const;
    void layOutGrid();
    void paintBanner (juce::Graphics& g);
    void layOutChips();
    void choose (const juce::String& key);
    void paintBody (juce::Graphics& g, float top);
    /** Everything the view draws itself (not its children), as one text. */
    juce::String drawnLook() const;

    Dorva& model;
    const Mode mode;
    std::function<void (const juce::String&)> openProduct;
    juce::String filter { "all" };

    orlvane::ui::TextInput search { {} };
    orlvane::ui::IconButton refreshButton { orlvane::ui::Icon::refresh, {} };
    orlvane::ui::DorvaButton updateAllButton { {}, orlvane::ui::DorvaButton::Kind::primary, orlvane::ui::Icon::download };
    juce::Viewport viewport;
    juce::Component holder;
    std::vector<std::unique_ptr<ProductCard>> cards;
    orlvane::ui::Spinner spinner;

    std::vector<std::unique_ptr<FilterChip>> chips;
    std::vector<Chip> chipHits;
    juce::String lastLook;
    std::map<juce::String, int> counts { { "all", 0 }, { "installed", 0 }, { "updates", 0 }, { "plugins", 0 }, { "apps", 0 } };
    /** The updates "Update all" would start: the Updates page's summary counts only these (the
        page also lists running and failed tasks, which have buttons of their own). */
    int readyUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
} // namespace dorva::ui
