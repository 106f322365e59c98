#include "ui/AccountView.h"

#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"
#include "ui/PageDrawing.h"

namespace dorva::ui
{
namespace
{
    using orlvane::ui::DorvaButton;
    using orlvane::ui::font;
    using orlvane::ui::Icon;
    using orlvane::ui::Palette;

    // the page's fixed rows (content coordinates)
    constexpr int cardX = 40, cardTop = 118, cardHeight = 112;
} // namespace

//==============================================================================
AccountView::Content::Content (AccountView& v)
    : accountPage ({}, DorvaButton::Kind::link, Icon::openInBrowser)
    , signOut ({}, DorvaButton::Kind::secondary, Icon::signOut)
    , view (v)
{
    accountPage.compact = true;
    addAndMakeVisible (accountPage);
    addAndMakeVisible (signOut);
}

void AccountView::Content::resized()
{
    layout();
}

void AccountView::Content::layout()
{
    const auto cw = juce::jmin (880, getWidth() - 80);
    const auto right = cardX + cw - 24;

    accountCard = { cardX, cardTop, cw, cardHeight };
    const auto centre = accountCard.getCentreY();

    const auto signOutWidth = signOut.getIdealWidth();
    signOut.setBounds (right - signOutWidth, centre - 20, signOutWidth, 40);

    const auto pageWidth = accountPage.getIdealWidth();
    accountPage.setBounds (signOut.getX() - 16 - pageWidth, centre - 17, pageWidth, 34);

    // the name and the address end before the buttons, however long they are
    const auto textX = (float) accountCard.getX() + 98.0f;
    textColumn = { textX, (float) centre - 24.0f, juce::jmax (0.0f, (float) accountPage.getX() - 16.0f - textX), 50.0f };
}

AccountView::Content::Lines AccountView::Content::lines() const
{
    const auto& account = view.model.getAccount();

    if (account.name.isNotEmpty())
        return { account.name, account.email };

    return { account.email, tr ("Orlvane Audio account") };
}

void AccountView::Content::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
    orlvane::ui::drawGlow (g, { (float) getWidth() - 120.0f, -40.0f }, 420.0f, Palette::accent, 0.06f);

    drawViewHeader (g, getWidth(), tr ("Account"), tr ("Your Orlvane Audio account on this computer"));

    const auto card = accountCard.toFloat();
    const auto centre = card.getCentreY();
    orlvane::ui::drawPanel (g, card, 16.0f, false);
    drawAvatar (g, { card.getX() + 24.0f, centre - 28.0f, 56.0f, 56.0f }, view.model.getAccount().email, 24.0f);

    const auto shown = lines();
    const auto x = textColumn.getX(), width = textColumn.getWidth();

    g.setColour (Palette::text);
    g.setFont (font (18.0f, 600));
    g.drawText (shown.first, juce::Rectangle<float> (x, centre - 24.0f, width, 26.0f), juce::Justification::centredLeft, true);

    g.setColour (Palette::textTertiary);
    g.setFont (font (14.0f, 500));
    g.drawText (shown.second, juce::Rectangle<float> (x, centre + 2.0f, width, 22.0f), juce::Justification::centredLeft, true);
}

//==============================================================================
AccountView::AccountView (Dorva& m, DialogOpener opener)
    : model (m)
    , openDialog (std::move (opener))
    , content (*this)
{
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setViewedComponent (&content, false);
    // no Tab stop of its own: the wheel, and the keys of the controls inside, scroll it
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    content.accountPage.onClick = [this]
    { model.openAccountPage(); };
    content.signOut.onClick = [this]
    { confirmSignOut(); };

    model.addChangeListener (this);
    update();
}

AccountView::~AccountView()
{
    model.removeChangeListener (this);
}

void AccountView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void AccountView::update()
{
    content.accountPage.setButtonText (tr ("Account page"));
    content.signOut.setButtonText (tr ("Sign out"));

    resized();
    // the button texts may have changed width without the content's size changing
    content.layout();
    content.repaint();
    repaint();
}

void AccountView::confirmSignOut()
{
    if (openDialog == nullptr)
        return;

    std::vector<DialogOption> options;
    options.push_back ({ tr ("Sign out"), DorvaButton::Kind::secondary, [&m = model]
                         { m.signOut(); } });

    openDialog (tr ("Sign out of Orlvane Audio Manager?"),
                tr ("You can sign in again at any time with a new code. Installed products keep working."),
                std::move (options));
}

void AccountView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void AccountView::resized()
{
    viewport.setBounds (getLocalBounds());
    content.setSize (juce::jmax (0, getWidth() - scrollBarThickness), juce::jmax (layoutHeight, getHeight()));
}
} // namespace dorva::ui
