#include "ui/ProductPanel.h"

#include "base/ProductQueries.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "kit/TextHelpers.h"
#include "l10n/Formatting.h"
#include "l10n/Translations.h"
#include "ui/CardActions.h"
#include "ui/DrawingCache.h"
#include "ui/ImageCache.h"
#include "ui/ProductArtwork.h"

namespace dorva::ui
{
using orlvane::ui::DorvaButton;
using orlvane::ui::Palette;

namespace
{
    constexpr float left = 34.0f;
    constexpr float actionRowY = 436.0f;

    juce::TextLayout layoutOf (const juce::AttributedString& text, float width)
    {
        juce::TextLayout layout;
        layout.createLayout (text, juce::jmax (1.0f, width));
        return layout;
    }

    /** One installation row: label, two spaces and the value, then a line break. */
    void addRow (juce::AttributedString& text, juce::String& plain, const juce::String& label, const juce::String& value, juce::Colour colour)
    {
        text.append (label + "  ", orlvane::ui::font (14.0f, 500), Palette::textTertiary);
        text.append (value + "\n", orlvane::ui::font (14.0f, 600), colour);
        plain << label << "  " << value << "\n";
    }
} // namespace

ProductPanel::Content::Content (Dorva& m)
    : model (m)
{
    uninstallButton.compact = true;
    productPageButton.compact = true;

    primary.onClick = [this]
    { run (primaryAction); };
    secondary.onClick = [this]
    { run (secondaryAction); };
    uninstallButton.onClick = [this]
    { model.uninstall (product.code); };
    productPageButton.onClick = [this]
    { model.openProductPage (product.code); };

    for (auto* b : { &primary, &secondary, &uninstallButton, &productPageButton })
        addChildComponent (b);

    ImageCache::instance().broadcaster.addChangeListener (this);
}

ProductPanel::Content::~Content()
{
    ImageCache::instance().broadcaster.removeChangeListener (this);
}

void ProductPanel::Content::run (const std::function<void()>& action)
{
    if (auto copy = action)
        copy();
}

void ProductPanel::Content::setProduct (const Product& p)
{
    product = p;
    // without an openDetails function the actions that only open the details have none here
    const auto actions = actionsFor (model, product, {});
    const auto* task = model.findTask (product.code);

    primaryAction = actions.primaryAction;
    secondaryAction = actions.secondaryAction;
    const auto hasPrimary = primaryAction != nullptr;

    primary.setButtonText (actions.primaryText);
    primary.setIcon (actions.primaryIcon);
    primary.setKind (actions.primaryKind == DorvaButton::Kind::quiet ? DorvaButton::Kind::secondary : actions.primaryKind);
    primary.setProgress (actions.progress);
    primary.setBusy (actions.busy);
    primary.setEnabled (actions.primaryEnabled && hasPrimary);
    primary.setVisible (hasPrimary || actions.busy || actions.progress >= 0.0);

    secondary.setVisible (actions.secondaryText.isNotEmpty() && actions.secondaryText != tr ("Details"));
    secondary.setButtonText (actions.secondaryText);
    secondary.setKind (DorvaButton::Kind::secondary);
    secondary.setIcon (actions.secondaryIcon);

    uninstallButton.setButtonText (tr ("Uninstall"));
    uninstallButton.setVisible (product.installed.has_value() && (task == nullptr || task->state == TaskState::failed));
    productPageButton.setButtonText (tr ("Product page"));
    productPageButton.setVisible (product.url.isNotEmpty());

    setWidth (getWidth());
    repaint();
}

juce::String ProductPanel::Content::getStateLine() const
{
    const auto* task = model.findTask (product.code);
    bool failure = false;

    if (task == nullptr && stateRowY >= 0.0f)
        return product.installed.has_value() ? tr ("Installed and up to date.") : tr ("Nothing to do here right now.");

    return productStatusLine (product, task, failure);
}

void ProductPanel::Content::setWidth (int width)
{
    setSize (width, layOut (width));
}

void ProductPanel::Content::buildRows (float wrapWidth)
{
    juce::AttributedString text;
    text.setLineSpacing (6.0f);
    text.setWordWrap (juce::AttributedString::byWord);
    rowsText = {};

    const auto* task = model.findTask (product.code);
    const auto& release = product.release;
    const auto installed = product.installed.has_value();

    if (installed)
        addRow (text, rowsText, tr ("Installed version"), product.installed->version, Palette::text);

    if (release.has_value())
    {
        auto version = release->version;

        if (release->date.isNotEmpty())
            version << orlvane::ui::separator() << formatIsoDate (release->date);

        addRow (text, rowsText, installed ? tr ("Newest") : tr ("Version"), version, hasUpdate (product) ? Palette::accentLight : Palette::text);
        addRow (text, rowsText, tr ("Download"), formatSize (release->fileSize), Palette::text);

        if (! release->published)
            addRow (text, rowsText, tr ("Release"), tr ("not published yet (staff only)"), Palette::warning);
    }
    else
    {
        addRow (text, rowsText, tr ("Version"), isComingSoon (product) ? tr ("coming soon") : tr ("not available for this system yet"), Palette::textTertiary);
    }

    if (installed)
    {
        if (const auto path = vst3Path (*product.installed); path.isNotEmpty())
            addRow (text, rowsText, juce::String ("VST3"), path, Palette::textSecondary);

        if (const auto path = standalonePath (*product.installed); path.isNotEmpty())
            addRow (text, rowsText, tr ("App"), path, Palette::textSecondary);
    }

    if (task != nullptr)
    {
        bool failure = false;
        const auto line = productStatusLine (product, task, failure);
        addRow (text, rowsText, tr ("Now"), line, failure ? Palette::danger : Palette::accentLight);
    }

    rows.layout = layoutOf (text, wrapWidth);
}

int ProductPanel::Content::layOut (int width)
{
    const auto contentWidth = (float) width;
    const auto textWidth = contentWidth - 68.0f;

    // the action row
    auto x = (int) left;

    if (primary.isVisible())
    {
        primary.setBounds (x, (int) actionRowY, juce::jmax (primary.getIdealWidth(), 150), 44);
        x = primary.getRight() + 10;
    }

    if (secondary.isVisible())
        secondary.setBounds (x, (int) actionRowY, juce::jmax (secondary.getIdealWidth(), 120), 44);

    const auto buttons = primary.isVisible() || secondary.isVisible();
    stateRowY = buttons ? -1.0f : actionRowY;
    const auto rowHeight = buttons ? 44.0f : 30.0f;

    // the installation card and its buttons
    buildRows (textWidth - 40.0f);
    const auto rowsHeight = rows.layout.getHeight();
    const auto extra = uninstallButton.isVisible() || productPageButton.isVisible() ? 44.0f : 0.0f;
    card = { left, actionRowY + rowHeight + 26.0f, textWidth, rowsHeight + 58.0f + extra };
    rows.bounds = { card.getX() + 20.0f, card.getY() + 48.0f, card.getWidth() - 40.0f, rowsHeight };

    const auto buttonY = (int) (card.getBottom() - 50.0f);

    if (uninstallButton.isVisible())
        uninstallButton.setBounds (44, buttonY, uninstallButton.getIdealWidth(), 34);

    productPageButton.setBounds (uninstallButton.isVisible() ? uninstallButton.getRight() + 14 : 54, buttonY, productPageButton.getIdealWidth(), 34);

    // the description
    juce::AttributedString summary;
    summary.setLineSpacing (5.0f);
    summary.setWordWrap (juce::AttributedString::byWord);
    summary.append (product.summary.isNotEmpty() ? product.summary : product.kind, orlvane::ui::font (15.5f, 500), Palette::textSecondary);
    description.layout = layoutOf (summary, textWidth);
    description.bounds = { left, card.getBottom() + 26.0f, textWidth, description.layout.getHeight() };

    // the release notes
    notes.bounds = {};

    if (product.release.has_value() && ! product.release->notes.isEmpty())
    {
        juce::AttributedString list;
        list.setLineSpacing (6.0f);
        list.setWordWrap (juce::AttributedString::byWord);

        for (const auto& note : product.release->notes)
        {
            list.append (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + "  ", orlvane::ui::font (14.5f, 700), Palette::accent);
            list.append (note + "\n", orlvane::ui::font (14.5f, 500), Palette::textSecondary);
        }

        notes.layout = layoutOf (list, textWidth);
        notes.bounds = { left, description.bounds.getBottom() + 56.0f, textWidth, notes.layout.getHeight() };
        return (int) std::ceil (notes.bounds.getBottom() + 24.0f + 20.0f);
    }

    return (int) std::ceil (description.bounds.getBottom() + 26.0f + 20.0f);
}

//==============================================================================
void ProductPanel::Content::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto textWidth = width - 68.0f;

    const auto picture = ImageCache::instance().get (product.image);
    DrawingCache::shared().draw (g, artworkKey (product, picture, true), { 0, 0, getWidth(), 300 }, [&] (juce::Graphics& a)
                                 { drawProductArtwork (a, product, picture, { 0.0f, 0.0f, width, 300.0f }, 0.0f, true); });

    const auto category = product.categoryName.isNotEmpty() ? product.categoryName : (isApp (product) ? tr ("App") : tr ("Plug-in"));
    g.setColour (Palette::accent);
    g.setFont (orlvane::ui::displayFont (13.0f, 600));
    g.drawText (orlvane::ui::upperCase (category), juce::Rectangle<float> (left, 322.0f, textWidth, 20.0f), juce::Justification::centredLeft, false);

    g.setColour (Palette::text);
    g.setFont (orlvane::ui::font (30.0f, 700));
    g.drawText (product.fullName.isNotEmpty() ? product.fullName : product.name, juce::Rectangle<float> (left, 346.0f, textWidth, 40.0f), juce::Justification::centredLeft, true);

    g.setColour (Palette::textTertiary);
    g.setFont (orlvane::ui::font (16.0f, 500));
    g.drawText (product.kind, juce::Rectangle<float> (left, 386.0f, textWidth, 24.0f), juce::Justification::centredLeft, true);

    if (stateRowY >= 0.0f)
        paintStateRow (g, width);

    paintCard (g);
    description.layout.draw (g, description.bounds);

    if (! notes.bounds.isEmpty())
    {
        g.setColour (Palette::text);
        g.setFont (orlvane::ui::font (16.0f, 600));
        g.drawText (trFormat ("What's new in {0}", { product.release->version }), juce::Rectangle<float> (left, notes.bounds.getY() - 32.0f, textWidth, 24.0f), juce::Justification::centredLeft, false);
        notes.layout.draw (g, notes.bounds);
    }
}

void ProductPanel::Content::paintStateRow (juce::Graphics& g, float width)
{
    const auto installed = product.installed.has_value();
    const auto colour = installed ? Palette::textSecondary : Palette::textTertiary;
    orlvane::ui::drawIcon (g, installed ? orlvane::ui::Icon::installed : orlvane::ui::Icon::notice, { left, stateRowY + 4.0f, 20.0f, 20.0f }, installed ? Palette::success : Palette::textTertiary, 1.8f);
    g.setColour (colour);
    g.setFont (orlvane::ui::font (15.0f, 600));
    g.drawText (installed ? tr ("Installed and up to date.") : tr ("Nothing to do here right now."), juce::Rectangle<float> (64.0f, stateRowY, width - 98.0f, 28.0f), juce::Justification::centredLeft, true);
}

void ProductPanel::Content::paintCard (juce::Graphics& g)
{
    orlvane::ui::drawPanel (g, card, 14.0f, false);
    orlvane::ui::drawIcon (g, orlvane::ui::Icon::download, { card.getX() + 20.0f, card.getY() + 18.0f, 18.0f, 18.0f }, Palette::accent, 1.6f);
    g.setColour (Palette::text);
    g.setFont (orlvane::ui::font (15.0f, 600));
    g.drawText (tr ("Installation"), juce::Rectangle<float> (card.getX() + 48.0f, card.getY() + 15.0f, card.getWidth() - 60.0f, 24.0f), juce::Justification::centredLeft, false);
    rows.layout.draw (g, rows.bounds);
}

void ProductPanel::Content::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
} // namespace dorva::ui
