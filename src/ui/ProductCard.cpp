#include "ui/ProductCard.h"

#include "base/ProductQueries.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "kit/TextHelpers.h"
#include "l10n/Translations.h"
#include "ui/DrawingCache.h"
#include "ui/ImageCache.h"
#include "ui/ProductArtwork.h"

#include <algorithm>
#include <tuple>

namespace dorva::ui
{
using orlvane::ui::Palette;

namespace
{
    constexpr int shadowRadius = 22, shadowDrop = 8;

    /** Takes the next band of the text column, cut to what is left of the card. */
    juce::Rectangle<float> takeBand (float& y, float bottom, float x, float width, float height)
    {
        const auto h = juce::jmin (height, juce::jmax (0.0f, bottom - y));
        const juce::Rectangle<float> band (x, y, width, h);
        y += h;
        return band;
    }
} // namespace

ProductCard::ProductCard (Dorva& m, std::function<void (const juce::String&)> openProduct)
    : model (m)
    , open (std::move (openProduct))
{
    primary.compact = true;
    secondary.compact = true;
    addAndMakeVisible (primary);
    addChildComponent (secondary);
    primary.onClick = [this]
    { run (actions.primaryAction); };
    secondary.onClick = [this]
    { run (actions.secondaryAction); };

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    addMouseListener (&hover, true);
    ImageCache::instance().broadcaster.addChangeListener (this);
}

ProductCard::~ProductCard()
{
    ImageCache::instance().broadcaster.removeChangeListener (this);
    removeMouseListener (&hover);
}

void ProductCard::run (const std::function<void()>& action)
{
    // a copy: the action may lead to new actions being stored while it runs
    if (auto copy = action)
        copy();
}

void ProductCard::setProduct (const Product& p)
{
    product = p;
    actions = actionsFor (model, product, [this, code = product.code]
                          { if (open != nullptr) open (code); });

    primary.setButtonText (actions.primaryText);
    primary.setKind (actions.primaryKind);
    primary.setIcon (actions.primaryIcon);
    primary.setProgress (actions.progress);
    primary.setBusy (actions.busy);
    primary.setEnabled (actions.primaryEnabled && actions.primaryAction != nullptr);

    secondary.setVisible (actions.secondaryText.isNotEmpty());
    secondary.setButtonText (actions.secondaryText);
    secondary.setKind (actions.secondaryKind);
    secondary.setIcon (actions.secondaryIcon);

    // a screen reader on a button hears whose it is: "Install, Ember Drive", then the state
    bool failed = false;
    const auto* task = model.findTask (product.code);
    const auto status = productStatusLine (product, task, failed);

    for (auto* button : { &primary, &secondary })
    {
        button->setTitle (button->getButtonText() + ", " + product.name);
        button->setDescription (status);
    }

    // the buttons' widths follow their texts and icons
    if (const auto layout = actions.primaryText + "|" + juce::String ((int) actions.primaryIcon) + (actions.busy ? "|busy|" : "|") + actions.secondaryText; layout != lastLayout)
    {
        lastLayout = layout;
        resized();
    }

    // the buttons repaint themselves when they change; the rest of the card only when what it
    // draws changed, so that a broadcast about one product does not redraw the whole grid
    if (auto look = drawnLook (status, failed, task); look != lastLook)
    {
        lastLook = std::move (look);
        repaint();
    }
}

juce::String ProductCard::statusLine() const
{
    bool failure = false;
    return productStatusLine (product, model.findTask (product.code), failure);
}

std::vector<ProductCard::Badge> ProductCard::badges() const
{
    std::vector<Badge> shown;

    if (isHidden (product))
        shown.push_back (Badge::staffOnly);

    if (isComingSoon (product))
        shown.push_back (Badge::comingSoon);

    if (model.findTask (product.code) == nullptr && hasUpdate (product))
        shown.push_back (Badge::update);

    return shown;
}

juce::String ProductCard::textOf (Badge badge)
{
    switch (badge)
    {
        case Badge::staffOnly:
            return tr ("Staff only");
        case Badge::comingSoon:
            return tr ("Coming soon");
        case Badge::update:
            break;
    }

    return tr ("Update");
}

juce::StringArray ProductCard::getBadges() const
{
    juce::StringArray texts;

    for (const auto badge : badges())
        texts.add (textOf (badge));

    return texts;
}

ProductCard::Look ProductCard::drawnLook (const juce::String& statusLine, bool failed, const Task* task) const
{
    // compared member by member: made at every broadcast for every card, a joined text cost
    // more than the rest of the card's update
    return { currentLanguage(), product.name, product.kind, product.categoryName, product.type, product.status, product.image, product.accent, statusLine, failed, task == nullptr && hasUpdate (product) };
}

bool ProductCard::Look::operator== (const Look& other) const
{
    return std::tie (language, name, kind, categoryName, type, status, image, accent, statusLine, failed, update)
           == std::tie (other.language, other.name, other.kind, other.categoryName, other.type, other.status, other.image, other.accent, other.statusLine, other.failed, other.update);
}

void ProductCard::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto contentWidth = juce::jmax (0, w - 52);
    const auto contentHeight = juce::jmax (0, h - 48);
    const auto buttonHeight = juce::jmin (contentHeight, 36);
    const auto top = 24 + contentHeight - buttonHeight;

    const auto primaryWidth = juce::jmin (juce::jmax (primary.getIdealWidth(), 110), contentWidth);
    primary.setBounds (26, top, primaryWidth, buttonHeight);

    auto left = contentWidth - primaryWidth;
    const auto gap = juce::jmin (8, left);
    left -= gap;
    secondary.setBounds (26 + primaryWidth + gap, top, juce::jmin (secondary.getIdealWidth(), left), buttonHeight);
}

void ProductCard::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> inner (8.0f, 8.0f, (float) juce::jmax (0, getWidth() - 16), (float) juce::jmax (0, getHeight() - 16));
    const juce::Colour accent (product.accent);

    auto& cache = DrawingCache::shared();

    if (hovered)
    {
        // the blurred shadow is the same for every card of the grid: drawn once, then copied
        const auto margin = shadowRadius + shadowDrop;
        cache.draw (g, "card-shadow", inner.toNearestInt().expanded (margin), [inner, margin] (juce::Graphics& s)
                    {
                        juce::Path shape;
                        shape.addRoundedRectangle (inner.withPosition ((float) margin, (float) margin), 14.0f);
                        juce::DropShadow (juce::Colours::black.withAlpha (0.55f), shadowRadius, { 0, shadowDrop }).drawForPath (s, shape); });
        orlvane::ui::drawGlow (g, { inner.getCentreX(), inner.getY() }, 0.55f * inner.getWidth(), accent, 0.07f);
    }

    cache.draw (g, hovered ? "card-panel-lit" : "card-panel", inner.toNearestInt(), [inner, lit = hovered] (juce::Graphics& p)
                { orlvane::ui::drawPanel (p, inner.withZeroOrigin(), 14.0f, lit); });

    const auto artHeight = juce::jmax (0.0f, juce::jmin (inner.getHeight() - 180.0f, 0.54f * inner.getWidth()));
    const juce::Rectangle<float> art (inner.getX() + 1.0f, inner.getY() + 1.0f, juce::jmax (0.0f, inner.getWidth() - 2.0f), juce::jmax (0.0f, artHeight - 2.0f) + 1.0f);
    const auto picture = ImageCache::instance().get (product.image);
    cache.draw (g, artworkKey (product, picture, false), art.getSmallestIntegerContainer(), [&] (juce::Graphics& a)
                { drawProductArtwork (a, product, picture, art.withZeroOrigin(), 13.0f, false); });

    const auto shownBadges = badges();

    if (std::find (shownBadges.begin(), shownBadges.end(), Badge::staffOnly) != shownBadges.end())
    {
        const auto text = textOf (Badge::staffOnly);
        const auto width = orlvane::ui::badgeWidth (text);
        orlvane::ui::drawBadge (g, { art.getRight() - 12.0f - width, art.getY() + 12.0f, width, 22.0f }, text, Palette::warning, false);
    }

    const auto tx = inner.getX() + 18.0f;
    const auto tw = juce::jmax (0.0f, inner.getWidth() - 36.0f);
    const auto bottom = inner.getBottom();
    auto y = inner.getY() + artHeight + 4.0f;

    const auto category = product.categoryName.isNotEmpty() ? product.categoryName : (isApp (product) ? tr ("App") : tr ("Plug-in"));
    g.setFont (orlvane::ui::displayFont (12.0f, 600));
    g.setColour (accent.interpolatedWith (Palette::accent, 0.5f).brighter (0.1f));
    g.drawText (orlvane::ui::upperCase (category), takeBand (y, bottom, tx, tw, 18.0f), juce::Justification::centredLeft, false);

    g.setFont (orlvane::ui::font (18.0f, 600));
    g.setColour (Palette::text);
    g.drawText (product.name, takeBand (y, bottom, tx, tw, 26.0f), juce::Justification::centredLeft, true);

    g.setFont (orlvane::ui::font (13.5f, 500));
    g.setColour (Palette::textTertiary);
    g.drawText (product.kind, takeBand (y, bottom, tx, tw, 20.0f), juce::Justification::centredLeft, true);

    takeBand (y, bottom, tx, tw, 12.0f);
    const auto badgeTop = y;
    const auto badgeRow = takeBand (y, bottom, tx, tw, 22.0f);
    const auto* task = model.findTask (product.code);
    auto badgeX = tx;

    for (const auto badge : shownBadges)
    {
        if (badge == Badge::staffOnly || badgeRow.getHeight() <= 0.0f)
            continue;

        const auto text = textOf (badge);
        const auto width = orlvane::ui::badgeWidth (text);
        const auto isUpdate = badge == Badge::update;
        orlvane::ui::drawBadge (g, { badgeX, badgeRow.getY(), width, badgeRow.getHeight() }, text, isUpdate ? Palette::accent : Palette::textTertiary, isUpdate);
        badgeX += width + 6.0f;
    }

    y = badgeTop + 30.0f;
    bool failure = false;
    const auto status = productStatusLine (product, task, failure);
    g.setFont (orlvane::ui::font (13.0f, 500));
    g.setColour (failure ? Palette::danger.brighter (0.2f) : Palette::textTertiary);
    g.drawText (status, takeBand (y, bottom, tx, tw, 20.0f), juce::Justification::centredLeft, true);

    if (showsFocus())
        orlvane::ui::FocusCue::drawRing (g, inner, 14.0f, Palette::accent.withAlpha (0.9f));
}

void ProductCard::hoverAt (const juce::MouseEvent&)
{
    // the pointer's component is already the new one when the old one hears of its exit, so
    // moving onto a button keeps the card lit and an overlay that came up over it does not
    const auto over = isMouseOverOrDragging (true);

    if (over != hovered)
    {
        hovered = over;
        repaint();
    }
}

void ProductCard::mouseUp (const juce::MouseEvent& event)
{
    // only a click on the card itself: the buttons take their own
    if (event.originalComponent == this && event.mouseWasClicked() && open != nullptr)
        open (product.code);
}

bool ProductCard::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (key.getModifiers().isAnyModifierKeyDown() || (code != juce::KeyPress::returnKey && code != juce::KeyPress::spaceKey))
        return false;

    focusCue.keyUsed (*this);

    if (open != nullptr)
        open (product.code);

    return true;
}

void ProductCard::focusGained (FocusChangeType cause)
{
    focusCue.focusGained (*this, cause);
}

void ProductCard::focusLost (FocusChangeType)
{
    focusCue.focusLost (*this);
}

namespace
{
    /** The card as a group named by the product, described by its state line; pressing it
        opens the product. */
    class CardAccessibility : public juce::AccessibilityHandler
    {
    public:
        CardAccessibility (ProductCard& c, std::function<void()> openIt)
            : juce::AccessibilityHandler (c, juce::AccessibilityRole::group, juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, std::move (openIt)))
            , card (c)
        {
        }

        juce::String getTitle() const override { return card.getProduct().name; }
        juce::String getDescription() const override { return card.statusLine(); }

    private:
        ProductCard& card;
    };
} // namespace

std::unique_ptr<juce::AccessibilityHandler> ProductCard::createAccessibilityHandler()
{
    return std::make_unique<CardAccessibility> (*this, [this]
                                                { if (open != nullptr) open (product.code); });
}

void ProductCard::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
} // namespace dorva::ui
