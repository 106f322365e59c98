#include "ui/MainComponent.h"

#include "base/ProductQueries.h"
#include "kit/Artwork.h"
#include "kit/Drawing.h"
#include "kit/FocusCue.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"
#include "ui/FocusOrder.h"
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
    struct NavigationEntry
    {
        int page;
        const char* label;
        orlvane::ui::Icon icon;
    };

    constexpr NavigationEntry navigationEntries[] = {
        { MainComponent::libraryPage, "Library", Icon::library },
        { MainComponent::updatesPage, "Updates", Icon::updates },
        { MainComponent::accountPage, "Account", Icon::account },
        { MainComponent::settingsPage, "Settings", Icon::sliders },
    };

    constexpr int pageCount = (int) std::size (navigationEntries);

    /** Scrolls the viewport around the control, if there is one, so that the whole control is
        in view (a Tab onto a card below the fold). */
    void scrollIntoView (juce::Component& control)
    {
        auto* viewport = control.findParentComponentOfClass<juce::Viewport>();

        if (viewport == nullptr || viewport->getViewedComponent() == nullptr || ! viewport->getViewedComponent()->isParentOf (&control))
            return;

        const auto area = viewport->getViewedComponent()->getLocalArea (&control, control.getLocalBounds());
        const auto top = viewport->getViewPositionY(), height = viewport->getViewHeight();
        auto y = top;

        if (area.getBottom() > top + height)
            y = area.getBottom() - height;

        if (area.getY() < y)
            y = area.getY();

        if (y != top)
            viewport->setViewPosition (viewport->getViewPositionX(), y);
    }
} // namespace

//==============================================================================
MainComponent::MainComponent (Dorva& m, NoticeAnnouncer::Announce announce)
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
    , updateButton (tr ("Update"), DorvaButton::Kind::primary, Icon::download)
    , accountLine ([this]
                   {
                       const auto state = connection();
                       return AccountLine::Look { model.getAccount().email, state.dot, state.text }; })
    , announcer (std::move (announce))
    , logo (orlvane::ui::logoImage())
{
    updateButton.compact = true;
    updateButton.onClick = [this]
    { model.updateDorva(); };

    for (int i = 0; i < pageCount; ++i)
    {
        const auto page = navigationEntries[i].page;
        navigationItems[(size_t) i] = std::make_unique<NavigationItem> (page, navigationEntries[i].icon);
        navigationItems[(size_t) i]->onClick = [this, page]
        { showPage (page); };
    }

    accountLine.onClick = [this]
    { showPage (accountPage); };

    // back to front
    for (auto* child : std::initializer_list<juce::Component*> { &signIn, &library, &updates, &account, &settings })
        addChildComponent (child);

    for (auto& item : navigationItems)
        addChildComponent (*item);

    for (auto* child : std::initializer_list<juce::Component*> { static_cast<juce::Component*> (&accountLine), &updateButton, &panel, &dialog })
        addChildComponent (child);

    addAndMakeVisible (toasts);

    // a closed overlay whose opener went away gives the focus to the page
    panel.getFocusReturn().fallback = [this]
    { return firstControlOfPage(); };
    dialog.getFocusReturn().fallback = [this]
    { return firstControlOfPage(); };
    // a link's panel that opened behind the question takes the focus after it
    dialog.getFocusReturn().before = [this]
    { return panel.isVisible() && ! panel.isClosing() ? static_cast<juce::Component*> (&panel) : nullptr; };

    // the component itself holds the focus when no control has it, so that the window's keys
    // reach it; a click on the sidebar's background takes the focus from a field
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    model.addChangeListener (this);
    update();
}

MainComponent::~MainComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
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
    updateButton.setDescription (trFormat ("New version {0}", { model.getLatestDorvaVersion() }));
    updateButton.setVisible (signedIn && model.getLatestDorvaVersion().isNotEmpty());
    updateSidebar();

    for (auto& item : navigationItems)
        item->setVisible (signedIn);

    accountLine.setVisible (signedIn);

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
    toasts.noticesChanged();
    announcer.update (model.getNotices());
    resized();
    // the pages repaint what changed in them; a progress post must not redraw the window
    repaintSidebarIfChanged();
}

bool MainComponent::SidebarLook::operator== (const SidebarLook& other) const
{
    return signedIn == other.signedIn && language == other.language && newVersion == other.newVersion;
}

MainComponent::SidebarLook MainComponent::sidebarLook() const
{
    SidebarLook look;
    look.signedIn = model.getState() == SignInState::signedIn;

    if (! look.signedIn)
        return look;

    look.language = currentLanguage();
    look.newVersion = model.getLatestDorvaVersion();
    return look;
}

void MainComponent::repaintSidebarIfChanged()
{
    auto look = sidebarLook();

    if (look == shownLook)
        return;

    // signing in or out changes the whole window's background
    const auto whole = look.signedIn != shownLook.signedIn;
    shownLook = std::move (look);

    if (whole)
        repaint();
    else
        repaint (getLocalBounds().withWidth (sidebarWidthFor (getWidth())));
}

void MainComponent::updateSidebar()
{
    const auto count = updateCount();

    for (auto& item : navigationItems)
        item->show (tr (navigationEntries[item->getPage()].label), item->getPage() == updatesPage ? count : 0, item->getPage() == currentPage);

    accountLine.refresh();
}

juce::Component* MainComponent::pageComponent (int page)
{
    juce::Component* pages[] = { &library, &updates, &account, &settings };
    return page >= 0 && page < pageCount ? pages[page] : nullptr;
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

void MainComponent::showPageByKey (int page)
{
    currentPage = page;
    update();
    // the focus first, so that the closing panel finds it outside and leaves it there
    orlvane::ui::FocusCue::ByKey::give (getNavigationItem (page));
    panel.close();
}

//==============================================================================
std::vector<juce::Component*> MainComponent::focusStops()
{
    if (model.getState() != SignInState::signedIn)
        return FocusOrder::controlsOf (signIn);

    if (dialog.isVisible())
        return FocusOrder::controlsOf (dialog);

    if (panel.isVisible() && ! panel.isClosing())
        return FocusOrder::controlsOf (panel);

    std::vector<juce::Component*> stops;

    if (auto* navigation = getNavigationItem (currentPage).tabStop())
        stops.push_back (navigation);

    for (auto* c : std::initializer_list<juce::Component*> { &updateButton, &accountLine })
        if (c->isShowing() && c->isEnabled())
            stops.push_back (c);

    if (auto* page = pageComponent (currentPage))
        for (auto* c : FocusOrder::controlsOf (*page))
            stops.push_back (c);

    return stops;
}

juce::Component* MainComponent::firstControlOfPage()
{
    if (auto* page = pageComponent (currentPage); page != nullptr && page->isShowing())
        if (const auto controls = FocusOrder::controlsOf (*page); ! controls.empty())
            return controls.front();

    return getNavigationItem (currentPage).isShowing() ? &getNavigationItem (currentPage) : nullptr;
}

std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<FocusOrder> ([this]
                                         { return focusStops(); });
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto signedIn = model.getState() == SignInState::signedIn;

    // the page shortcuts, unless a question waits for its answer
    if (signedIn && ! dialog.isVisible() && mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (code == juce::KeyPress::tabKey)
        {
            showPageByKey ((currentPage + (mods.isShiftDown() ? pageCount - 1 : 1)) % pageCount);
            return true;
        }

        if (code >= '1' && code < '1' + pageCount && ! mods.isShiftDown())
        {
            showPageByKey (code - '1');
            return true;
        }
    }

    // Escape for the overlay in front, also when the focus was put beside it (a click on the
    // sidebar's background)
    if (code == juce::KeyPress::escapeKey && mods == juce::ModifierKeys())
    {
        if (dialog.isVisible())
        {
            dialog.close (true);
            return true;
        }

        if (panel.isVisible() && ! panel.isClosing())
        {
            panel.close (true);
            return true;
        }
    }

    return false;
}

void MainComponent::focusGained (FocusChangeType)
{
    // the sign-in screen keeps its field focused whenever the window is (its e-mail or code
    // field comes first): the window's activation lands here
    if (model.getState() != SignInState::signedIn && signIn.isShowing())
        if (const auto controls = FocusOrder::controlsOf (signIn); ! controls.empty())
            controls.front()->grabKeyboardFocus();
}

void MainComponent::globalFocusChanged (juce::Component* focused)
{
    if (focused != nullptr)
    {
        if (isParentOf (focused))
            scrollIntoView (*focused);

        return;
    }

    // A focused button that turns disabled (the panel's Install once pressed) gives the focus to
    // nobody, and the window's keys would then reach none of its components: the overlay in
    // front, or this component, takes it, while the window is the active one.
    auto* peer = getPeer();

    if (! isShowing() || peer == nullptr || ! peer->isFocused())
        return;

    if (dialog.isVisible())
        dialog.grabKeyboardFocus();
    else if (panel.isVisible() && ! panel.isClosing())
        panel.grabKeyboardFocus();
    else
        grabKeyboardFocus();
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

    navigationHits.clear();

    for (int i = 0; i < pageCount; ++i)
    {
        const juce::Rectangle<int> item (bounds.getX() + 16, 118 + 48 * i, juce::jmax (0, s - 32), 44);
        navigationItems[(size_t) i]->setBounds (item);
        navigationHits.push_back ({ navigationItems[(size_t) i]->getPage(), item.toFloat() });
    }

    accountLine.setBounds (bounds.getX() + AccountLine::left, bounds.getBottom() - AccountLine::fromBottom, juce::jmax (0, s - 2 * AccountLine::left), AccountLine::height);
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

    if (model.getLatestDorvaVersion().isNotEmpty())
        paintNewVersionCard (g, strip);

    paintAccountStrip (g, strip);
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
    // the avatar, the address and the connection are the account line's own drawing
    g.setColour (Palette::line);
    g.fillRect (juce::Rectangle<float> (strip.getX() + 16.0f, strip.getBottom() - 96.0f, strip.getWidth() - 32.0f, 1.0f));
}

int MainComponent::getHoveredItem() const
{
    for (int i = 0; i < pageCount; ++i)
        if (navigationItems[(size_t) i]->isOver())
            return i;

    return -1;
}
} // namespace dorva::ui
