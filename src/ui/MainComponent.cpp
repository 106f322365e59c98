#include "ui/MainComponent.h"

#include "base/ProductQueries.h"
#include "kit/Artwork.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"
#include "ui/PageDrawing.h"

#include <algorithm>

namespace dorva::ui
{
namespace
{
    using orlvane::ui::DorvaButton;
    using orlvane::ui::font;
    using orlvane::ui::Icon;
    using orlvane::ui::Palette;

    /** The sidebar's navigation items, top to bottom. */
    struct NavigationItem
    {
        int page;
        const char* label;
        int icon;
    };

    constexpr NavigationItem navigationItems[] = {
        { MainComponent::libraryPage, "Library", Icon::library },
        { MainComponent::updatesPage, "Updates", Icon::updates },
        { MainComponent::accountPage, "Account", Icon::account },
        { MainComponent::settingsPage, "Settings", Icon::sliders },
    };

    /** The Updates item's pill with the count, left of the item's right edge. */
    void drawCountPill (juce::Graphics& g, juce::Rectangle<float> item, int count)
    {
        const auto width = count < 10 ? 24.0f : 30.0f;
        const juce::Rectangle<float> pill (item.getRight() - 24.0f - width / 2.0f, item.getY() + 11.0f, width, 22.0f);

        g.setColour (Palette::accent);
        g.fillRoundedRectangle (pill, 11.0f);
        g.setColour (Palette::onAccent);
        g.setFont (font (12.5f, 700));
        g.drawText (juce::String (count), pill, juce::Justification::centred, false);
    }
} // namespace

//==============================================================================
MainComponent::MainComponent (Dorva& m)
    : model (m)
    , signIn (m)
    , library (m, LibraryView::Mode::library, [this] (const juce::String& code)
               { openProduct (code); })
    , updates (m, LibraryView::Mode::updates, [this] (const juce::String& code)
               { openProduct (code); })
    , account (m, [this] (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)
               { dialog.open (title, text, std::move (options)); })
    , settings (m)
    , panel (m, [] {})
    , toasts (m)
    , updateButton (tr ("Update"), DorvaButton::primary, Icon::download)
    , logo (orlvane::ui::logoImage())
{
    updateButton.compact = true;
    updateButton.onClick = [this]
    { model.updateDorva(); };

    // back to front
    for (auto* child : std::initializer_list<juce::Component*> { &signIn, &library, &updates, &account, &settings, &updateButton, &panel, &dialog })
        addChildComponent (child);

    addAndMakeVisible (toasts);

    model.addChangeListener (this);
    update();
}

MainComponent::~MainComponent()
{
    model.removeChangeListener (this);
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void MainComponent::update()
{
    const auto signedIn = model.getState() == SignInState::signedIn;

    signIn.setVisible (! signedIn);

    const std::pair<juce::Component*, int> pages[] = { { &library, libraryPage }, { &updates, updatesPage }, { &account, accountPage }, { &settings, settingsPage } };

    for (const auto& [page, number] : pages)
        page->setVisible (signedIn && currentPage == number);

    // a signed-out account's product goes at once, without sliding out over the sign-in screen
    if (! signedIn && panel.isVisible())
        panel.hideNow();

    updateButton.setButtonText (tr ("Update"));
    updateButton.setVisible (signedIn && model.getLatestDorvaVersion().isNotEmpty());

    // a link's product waits in the model until there is a catalogue to find it in (just
    // signed in, or started without a cached library)
    if (signedIn && model.isCatalogueLoaded())
    {
        const auto code = model.takePendingProduct();

        if (code.isNotEmpty() && model.findProduct (code) != nullptr)
        {
            currentPage = libraryPage;
            panel.close();
            update();
            panel.show (code);

            // the panel comes to the front as it opens; a question still open stays above it
            if (dialog.isVisible())
                dialog.toFront (true);

            toasts.toFront (false);
        }
    }

    toasts.toFront (false);
    toasts.repaint();
    resized();
    repaint();
}

void MainComponent::openProduct (const juce::String& code)
{
    panel.show (code);
    toasts.toFront (false);
}

void MainComponent::showPage (int page)
{
    currentPage = page;
    panel.close();
    update();
}

int MainComponent::updateCount() const
{
    const auto& products = model.getProducts();
    return (int) std::count_if (products.begin(), products.end(), [] (const Product& p)
                                { return hasUpdate (p); });
}

MainComponent::Connection MainComponent::connection() const
{
    if (model.getBusy() > 0)
        return { Palette::accent, tr ("Syncing...") };

    if (model.isOnline())
        return { Palette::success, tr ("Online") };

    return { Palette::warning, tr ("Offline") };
}

//==============================================================================
void MainComponent::resized()
{
    const auto bounds = getLocalBounds();
    const auto s = sidebarWidthFor (bounds.getWidth());
    const juce::Rectangle<int> content (bounds.getX() + s, bounds.getY(), juce::jmax (0, bounds.getWidth() - s), bounds.getHeight());

    for (auto* whole : std::initializer_list<juce::Component*> { &signIn, &dialog, &toasts })
        whole->setBounds (bounds);

    for (auto* inContent : std::initializer_list<juce::Component*> { &library, &updates, &account, &settings, &panel })
        inContent->setBounds (content);

    updateButton.setBounds (bounds.getX() + 34, bounds.getBottom() - 150, juce::jmax (0, s - 68), 34);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);

    if (model.getState() != SignInState::signedIn)
        return;

    const auto bounds = getLocalBounds().toFloat();
    paintSidebar (g, bounds.withWidth ((float) sidebarWidthFor (getWidth())));
}

void MainComponent::paintSidebar (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const auto x = strip.getX();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d1014), strip.getTopLeft(), Palette::backdrop, strip.getBottomLeft(), false));
    g.fillRect (strip);
    orlvane::ui::drawGlow (g, { x + 40.0f, strip.getBottom() + 30.0f }, 260.0f, Palette::accent, 0.1f);

    g.setColour (Palette::line);
    g.fillRect (juce::Rectangle<float> (strip.getRight() - 1.0f, strip.getY(), 1.0f, strip.getHeight()));

    orlvane::ui::drawImageFitted (g, logo, { x + 24.0f, 24.0f, 212.0f, 46.0f }, false, 1.0f);

    g.setColour (Palette::accent);
    g.setFont (orlvane::ui::displayFont (12.5f, 600));
    g.drawText ("MANAGER", juce::Rectangle<float> (x + 30.0f, 72.0f, 160.0f, 18.0f), juce::Justification::centredLeft, false);

    paintNavigation (g, strip);

    if (model.getLatestDorvaVersion().isNotEmpty())
        paintNewVersionCard (g, strip);

    paintAccountStrip (g, strip);
}

void MainComponent::paintNavigation (juce::Graphics& g, juce::Rectangle<float> strip)
{
    navigationHits.clear();
    const auto count = updateCount();

    for (int i = 0; i < (int) std::size (navigationItems); ++i)
    {
        const auto& navigation = navigationItems[i];
        const juce::Rectangle<float> item (strip.getX() + 16.0f, 118.0f + 48.0f * (float) i, strip.getWidth() - 32.0f, 44.0f);
        const auto selected = navigation.page == currentPage;

        if (selected || hoveredItem == i)
        {
            g.setColour (juce::Colours::white.withAlpha (selected ? 0.06f : 0.035f));
            g.fillRoundedRectangle (item, 11.0f);
        }

        if (selected)
        {
            g.setColour (Palette::accent);
            g.fillRoundedRectangle (item.getX(), item.getY() + 12.0f, 3.0f, 20.0f, 1.5f);
        }

        orlvane::ui::drawIcon (g, navigation.icon, { item.getX() + 16.0f, item.getY() + 12.0f, 20.0f, 20.0f }, selected ? Palette::accentLight : Palette::textTertiary, 1.6f);

        g.setColour (selected ? Palette::text : Palette::textSecondary);
        g.setFont (font (15.0f, selected ? 600 : 500));
        g.drawText (tr (navigation.label), juce::Rectangle<float> (item.getX() + 50.0f, item.getY(), juce::jmax (0.0f, item.getWidth() - 50.0f), 44.0f), juce::Justification::centredLeft, true);

        if (navigation.page == updatesPage && count > 0)
            drawCountPill (g, item, count);

        navigationHits.push_back ({ navigation.page, item });
    }
}

void MainComponent::paintNewVersionCard (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const auto x = strip.getX(), bottom = strip.getBottom();
    const juce::Rectangle<float> card (x + 18.0f, bottom - 218.0f, strip.getWidth() - 36.0f, 112.0f);

    g.setColour (Palette::accent.withAlpha (0.08f));
    g.fillRoundedRectangle (card, 14.0f);
    g.setColour (Palette::accent.withAlpha (0.35f));
    g.drawRoundedRectangle (card.getX() + 0.5f, card.getY() + 0.5f, juce::jmax (0.0f, card.getWidth() - 1.0f), 111.0f, 14.0f, 1.0f);

    const auto textWidth = juce::jmax (0.0f, strip.getWidth() - 68.0f);

    g.setColour (Palette::text);
    g.setFont (font (14.0f, 600));
    g.drawText (trFormat ("New version {0}", { model.getLatestDorvaVersion() }), juce::Rectangle<float> (x + 34.0f, bottom - 202.0f, textWidth, 20.0f), juce::Justification::centredLeft, true);

    g.setColour (Palette::textTertiary);
    g.setFont (font (13.0f, 500));
    g.drawText (tr ("Install it now or later."), juce::Rectangle<float> (x + 34.0f, bottom - 180.0f, textWidth, 20.0f), juce::Justification::centredLeft, true);
}

void MainComponent::paintAccountStrip (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const auto x = strip.getX(), bottom = strip.getBottom();
    const auto& email = model.getAccount().email;

    g.setColour (Palette::line);
    g.fillRect (juce::Rectangle<float> (x + 16.0f, bottom - 96.0f, strip.getWidth() - 32.0f, 1.0f));

    drawAvatar (g, { x + 20.0f, bottom - 72.0f, 40.0f, 40.0f }, email, 17.0f);

    g.setColour (Palette::textSecondary);
    g.setFont (font (13.5f, 600));
    g.drawText (email, juce::Rectangle<float> (x + 72.0f, bottom - 71.0f, juce::jmax (0.0f, strip.getWidth() - 88.0f), 20.0f), juce::Justification::centredLeft, true);

    const auto state = connection();
    g.setColour (state.dot);
    g.fillEllipse (x + 72.0f, bottom - 44.5f, 7.0f, 7.0f);

    g.setColour (Palette::textTertiary);
    g.setFont (font (12.5f, 500));
    g.drawText (state.text, juce::Rectangle<float> (x + 85.0f, bottom - 51.0f, 140.0f, 20.0f), juce::Justification::centredLeft, false);
}

//==============================================================================
int MainComponent::itemAt (juce::Point<float> position) const
{
    for (size_t i = 0; i < navigationHits.size(); ++i)
        if (navigationHits[i].bounds.contains (position))
            return (int) i;

    return -1;
}

void MainComponent::setHoveredItem (int index)
{
    if (index == hoveredItem)
        return;

    hoveredItem = index;
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint (getLocalBounds().withWidth (sidebarWidthFor (getWidth())));
}

void MainComponent::mouseMove (const juce::MouseEvent& event)
{
    setHoveredItem (itemAt (event.position));
}

void MainComponent::mouseExit (const juce::MouseEvent&)
{
    // onto a page or out of the window: no item stays lit
    setHoveredItem (-1);
}

void MainComponent::mouseUp (const juce::MouseEvent& event)
{
    const auto index = itemAt (event.position);

    if (index >= 0)
        showPage (navigationHits[(size_t) index].page);
}
} // namespace dorva::ui
