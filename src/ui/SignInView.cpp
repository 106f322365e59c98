#include "ui/SignInView.h"

#include "base/ProgramConstants.h"
#include "kit/Artwork.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"

namespace dorva::ui
{
using orlvane::ui::DorvaButton;
using orlvane::ui::Palette;

namespace
{
    juce::TextLayout wrappedText (const juce::String& text, const juce::Font& font, juce::Colour colour, float lineSpacing, float width)
    {
        juce::AttributedString attributed;
        attributed.setLineSpacing (lineSpacing);
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.append (text, font, colour);

        juce::TextLayout result;
        result.createLayout (attributed, juce::jmax (0.0f, width));
        return result;
    }

    /** Draws only inside the area, so that a block squeezed by a short window never reaches
        into the next one. */
    class ClipTo
    {
    public:
        ClipTo (juce::Graphics& g, juce::Rectangle<float> area)
            : state (g)
        {
            g.reduceClipRegion (area.toNearestIntEdges());
        }

    private:
        juce::Graphics::ScopedSaveState state;
    };

    constexpr int emailStep = 0;
    constexpr int codeStep = 1;
} // namespace

SignInView::SignInView (Dorva& m)
    : model (m)
    , emailInput (tr ("name@example.com"))
    , sendButton (tr ("Send the code"), DorvaButton::Kind::primary, orlvane::ui::Icon::none)
    , signInButton (tr ("Sign in"), DorvaButton::Kind::primary, orlvane::ui::Icon::none)
    , resendButton (tr ("Send a new code"), DorvaButton::Kind::link, orlvane::ui::Icon::none)
    , otherAddressButton (tr ("Use another e-mail"), DorvaButton::Kind::link, orlvane::ui::Icon::none)
    , logo (orlvane::ui::logoImage())
{
    emailInput.setText (model.getSettings().lastEmail, false);
    resendButton.compact = true;
    otherAddressButton.compact = true;

    emailInput.setComponentID ("email");
    codeEntry.setComponentID ("code");
    sendButton.setComponentID ("send");
    signInButton.setComponentID ("signIn");
    resendButton.setComponentID ("resend");
    otherAddressButton.setComponentID ("otherAddress");

    emailInput.onTextChange = [this]
    { emailChanged(); };
    emailInput.onReturnKey = [this]
    { sendCode(); };
    sendButton.onClick = [this]
    { sendCode(); };
    resendButton.onClick = [this]
    { sendCode(); };
    signInButton.onClick = [this]
    { submitCode(); };
    codeEntry.onChange = [this]
    { codeChanged(); };
    codeEntry.onComplete = [this]
    { submitCode(); };
    otherAddressButton.onClick = [this]
    { showOtherAddress(); };

    for (auto* child : std::initializer_list<juce::Component*> { &emailInput, &codeEntry, &sendButton, &signInButton, &resendButton, &otherAddressButton })
        addChildComponent (child);

    step = emailStep;
    message.clear();
    clearCode();
    applyStep();
    layOut();
    repaint();

    if (isShowing())
        emailInput.grabKeyboardFocus();
}

SignInView::~SignInView() = default;

std::vector<SignInView::FeatureRow> SignInView::featureRows()
{
    return { { orlvane::ui::Icon::download, tr ("Install and update with one click") } };
}

//==============================================================================
void SignInView::applyStep()
{
    const auto inEmailStep = step == emailStep;
    const auto codeComplete = codeEntry.editor.getText().length() == orlvane::ui::CodeEntry::length;

    emailInput.setTextToShowWhenEmpty (tr ("name@example.com"), Palette::textMuted);
    sendButton.setButtonText (tr ("Send the code"));
    signInButton.setButtonText (tr ("Sign in"));
    resendButton.setButtonText (tr ("Send a new code"));
    otherAddressButton.setButtonText (tr ("Use another e-mail"));

    emailInput.setVisible (inEmailStep);
    emailInput.setEnabled (! busy);
    sendButton.setVisible (inEmailStep);
    sendButton.setEnabled (! busy && emailInput.getText().trim().containsChar ('@'));
    sendButton.setBusy (busy && inEmailStep);

    codeEntry.setVisible (! inEmailStep);
    signInButton.setVisible (! inEmailStep);
    signInButton.setEnabled (! busy && codeComplete);
    signInButton.setBusy (busy && ! inEmailStep);
    resendButton.setVisible (! inEmailStep);
    resendButton.setEnabled (! busy);
    otherAddressButton.setVisible (! inEmailStep);
    otherAddressButton.setEnabled (! busy);
}

void SignInView::setMessage (const juce::String& text, bool isError)
{
    message = text;
    messageIsError = isError;
}

void SignInView::clearCode()
{
    // Not TextEditor::clear(), which leaves the editor's text value behind: a focus loss still
    // queued (a click on a button takes the focus) would put the old digits back from it.
    codeEntry.editor.setText ({}, false);
    codeEntry.repaint();
}

void SignInView::focusCurrentField()
{
    if (step == codeStep)
        codeEntry.editor.grabKeyboardFocus();
    else
        emailInput.grabKeyboardFocus();
}

void SignInView::emailChanged()
{
    if (message.isNotEmpty())
    {
        setMessage ({}, false);
        layOut();
        repaint();
    }

    applyStep();
}

void SignInView::codeChanged()
{
    if (message.isNotEmpty() && messageIsError)
    {
        setMessage ({}, false);
        layOut();
        repaint();
    }

    applyStep();
}

void SignInView::showOtherAddress()
{
    step = emailStep;
    setMessage ({}, false);
    clearCode();
    applyStep();
    layOut();
    repaint();

    if (isShowing())
        emailInput.grabKeyboardFocus();
}

//==============================================================================
void SignInView::sendCode()
{
    const auto email = emailInput.getText().trim();

    if (busy || ! email.containsChar ('@'))
        return;

    busy = true;
    applyStep();

    model.requestCode (email, [view = SafePointer<SignInView> (this), email] (const ApiResult& result)
                       {
                           if (view != nullptr)
                               view->codeRequested (email, result); });
}

void SignInView::codeRequested (const juce::String& email, const ApiResult& result)
{
    busy = false;

    if (result.isSuccess())
    {
        step = codeStep;
        clearCode();
        setMessage (trFormat ("We sent a 6-digit code to {0}. It is valid for 15 minutes.", { email }), false);
        layOut();
        repaint();
        applyStep();
        resized();
        codeEntry.editor.grabKeyboardFocus();
        return;
    }

    setMessage (model.failureMessage (result), true);
    layOut();
    repaint();
    applyStep();
    // the field gave its focus away while it was disabled; the user goes on typing there
    focusCurrentField();
}

void SignInView::submitCode()
{
    const auto code = codeEntry.editor.getText();

    if (busy || code.length() != orlvane::ui::CodeEntry::length)
        return;

    busy = true;
    applyStep();

    model.signIn (emailInput.getText().trim(), code, [view = SafePointer<SignInView> (this)] (const ApiResult& result)
                  {
                      if (view != nullptr)
                          view->signInAnswered (result); });
}

void SignInView::signInAnswered (const ApiResult& result)
{
    busy = false;

    // the model's broadcast takes the main component past this view; after a sign-out it shows
    // the address again, not the code that was used up
    if (result.isSuccess())
    {
        step = emailStep;
        setMessage ({}, false);
        clearCode();
        layOut();
        repaint();
    }
    else
    {
        setMessage (model.failureMessage (result), true);
        layOut();
        repaint();
        clearCode();
        codeEntry.editor.grabKeyboardFocus();
    }

    applyStep();
}

//==============================================================================
void SignInView::visibilityChanged()
{
    if (! isShowing())
        return;

    // the language may have changed while the view was hidden
    applyStep();
    layOut();
    repaint();

    juce::MessageManager::callAsync ([view = SafePointer<SignInView> (this)]
                                     {
                                         if (view != nullptr)
                                             view->focusCurrentField(); });
}

void SignInView::resized()
{
    layOut();
}

void SignInView::layOut()
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX();
    const auto y = (float) bounds.getY();
    const auto width = bounds.getWidth();
    const auto height = (float) bounds.getHeight();

    Layout l;
    l.step = step;

    // the form column right of the brand panel
    l.brandWidth = juce::jmax (440, (int) ((float) width * 0.54f));
    const auto left = x + l.brandWidth;
    const auto right = juce::jmax (0, width - l.brandWidth);
    l.formWidth = juce::jmin (right - 80, 400);
    l.formX = left + right / 2 - l.formWidth / 2;
    const auto fx = (float) l.formX;
    const auto fw = (float) l.formWidth;

    hintLayout = wrappedText (step == emailStep ? tr ("Use the e-mail address of your Orlvane Audio account. No password: we send you a code.")
                                                : tr ("Type the code from the e-mail. You can paste it, too."),
                              orlvane::ui::font (15.0f, 500),
                              Palette::textTertiary,
                              2.5f,
                              fw);
    l.hintHeight = hintLayout.getHeight();

    auto messageHeight = 0.0f;
    messageLayout = {};

    if (message.isNotEmpty())
    {
        messageLayout = wrappedText (message, orlvane::ui::font (14.0f, 500), messageIsError ? Palette::danger.brighter (0.25f) : Palette::textSecondary, 2.0f, fw - 46.0f);
        messageHeight = messageLayout.getHeight() + 24.0f;
    }

    const auto extra = step == codeStep ? 30.0f : 0.0f;
    l.inputHeight = step == codeStep ? 60.0f : 48.0f;
    const auto links = step == codeStep ? 42.0f : 0.0f;

    l.totalHeight = l.hintHeight + 50.0f + 28.0f + extra + l.inputHeight + 14.0f + 48.0f + links
                    + (messageHeight > 0.0f ? messageHeight + 18.0f : 0.0f) + 26.0f + 20.0f;
    l.formTop = juce::jmax (40.0f, y + height / 2.0f - l.totalHeight / 2.0f);

    l.titleY = l.formTop;
    l.hintY = l.formTop + 50.0f;
    const auto a = l.hintY + l.hintHeight + 28.0f;
    l.codeSentY = step == codeStep ? a : 0.0f;
    l.inputY = a + extra;
    l.buttonY = l.inputY + l.inputHeight + 14.0f;
    l.linkRowY = step == codeStep ? l.buttonY + 48.0f + 10.0f : 0.0f;
    l.formEnd = l.buttonY + 48.0f + links;

    if (messageHeight > 0.0f)
        l.messageBox = { fx, l.formEnd + 18.0f, fw, messageHeight };

    l.footerY = (messageHeight > 0.0f ? l.formEnd + 18.0f + messageHeight : l.formEnd) + 26.0f;
    layout = std::move (l);
    layOutBrand();

    const auto inputTop = juce::roundToInt (layout.inputY);
    const auto buttonTop = juce::roundToInt (layout.buttonY);

    emailInput.setBounds (layout.formX, inputTop, layout.formWidth, 48);
    sendButton.setBounds (layout.formX, buttonTop, layout.formWidth, 48);
    codeEntry.setBounds (layout.formX, inputTop, layout.formWidth, 60);
    signInButton.setBounds (layout.formX, buttonTop, layout.formWidth, 48);

    const auto linkTop = juce::roundToInt (layout.buttonY + 58.0f);
    const auto otherWidth = otherAddressButton.getIdealWidth();
    resendButton.setBounds (layout.formX - 2, linkTop, resendButton.getIdealWidth(), 28);
    otherAddressButton.setBounds (layout.formX + layout.formWidth + 2 - otherWidth, linkTop, otherWidth, 28);
}

void SignInView::layOutBrand()
{
    const auto bounds = getLocalBounds().toFloat();
    const auto brand = (float) layout.brandWidth;
    const auto margin = juce::jlimit (44.0f, 72.0f, 0.09f * brand);
    const auto contentLeft = bounds.getX() + margin;
    const auto contentWidth = juce::jmax (0.0f, brand - 2.0f * margin);
    const auto available = juce::jmax (0.0f, bounds.getHeight() - 1.8f * margin);

    layout.brandMargin = margin;
    layout.logo = { contentLeft - 4.0f, bounds.getY() + 0.9f * margin, 246.0f, juce::jmin (44.0f, available) };
    layout.brandSpace = juce::Rectangle<float>::leftTopRightBottom (contentLeft, layout.logo.getBottom(), contentLeft + contentWidth, bounds.getY() + 0.9f * margin + available);
    layout.brandFooter = { contentLeft, bounds.getBottom() - 0.6f * margin - 18.0f, contentWidth, 18.0f };

    const auto headlineWidth = juce::jmin (600.0f, contentWidth);
    const auto subtitleWidth = juce::jmin (500.0f, headlineWidth);
    headlineLayout = wrappedText (tr ("All your Orlvane Audio plug-ins and apps in one place."),
                                  orlvane::ui::font (juce::jlimit (28.0f, 38.0f, 0.055f * brand), 700),
                                  Palette::text,
                                  2.0f,
                                  headlineWidth);
    subtitleLayout = wrappedText (tr ("Sign in once, then install, update and remove your products from one window."),
                                  orlvane::ui::font (16.5f, 500),
                                  Palette::textTertiary,
                                  3.0f,
                                  subtitleWidth);

    const auto headline = headlineLayout.getHeight();
    const auto subtitle = subtitleLayout.getHeight();
    const auto rows = (int) featureRows().size();
    const auto space = layout.brandSpace.getHeight();
    const auto content = headline + 32.0f + 16.0f + subtitle + 34.0f + 46.0f * (float) rows;

    struct Wanted
    {
        float height, width;
    };
    std::vector<Wanted> wanted { { juce::jmax (36.0f, 0.45f * (space - content)), contentWidth },
                                 { 22.0f, contentWidth },
                                 { 10.0f, contentWidth },
                                 { headline, headlineWidth },
                                 { 16.0f, contentWidth },
                                 { subtitle, subtitleWidth },
                                 { 34.0f, contentWidth } };

    for (int i = 0; i < rows; ++i)
        wanted.push_back ({ 46.0f, contentWidth });

    // from the top down, each block gets what it wants or what is left
    auto top = layout.brandSpace.getY();
    auto left = space;
    layout.brandPieces.clear();

    for (const auto& w : wanted)
    {
        const auto h = juce::jmin (w.height, left);
        layout.brandPieces.push_back ({ { contentLeft, top, w.width, h }, w.height });
        top += h;
        left -= h;
    }
}

//==============================================================================
void SignInView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
    paintBrand (g);
    paintForm (g);
}

void SignInView::paintBrand (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto brand = (float) layout.brandWidth;
    const auto panel = bounds.withWidth (brand);

    {
        ClipTo clip (g, panel);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d1015), panel.getTopLeft(), Palette::window, panel.getBottomRight(), false));
        g.fillRect (panel);
        orlvane::ui::drawGlow (g, { panel.getX() + 0.18f * brand, panel.getBottom() - 40.0f }, 0.75f * brand, Palette::accent, 0.2f);
        orlvane::ui::drawGlow (g, { panel.getX() + brand - 60.0f, panel.getY() + 90.0f }, 0.45f * brand, juce::Colour (0xff6d7b8c), 0.1f);
    }

    g.setColour (Palette::line);
    g.fillRect (panel.getX() + brand - 1.0f, 0.0f, 1.0f, panel.getHeight());

    orlvane::ui::drawImageFitted (g, logo, layout.logo, false, 1.0f);
    paintBrandBlocks (g);

    g.setColour (Palette::textMuted);
    g.setFont (orlvane::ui::font (12.5f, 500));
    g.drawText (juce::String (applicationName) + " " + programVersion, layout.brandFooter, juce::Justification::bottomLeft, true);
}

void SignInView::paintBrandBlocks (juce::Graphics& g)
{
    const auto& pieces = layout.brandPieces;

    if (pieces.size() <= Layout::firstRowPiece)
        return;

    if (const auto label = pieces[Layout::labelPiece].area; ! label.isEmpty())
    {
        ClipTo clip (g, label);
        g.setColour (Palette::accent);
        g.setFont (orlvane::ui::displayFont (14.0f, 600));
        g.drawText ("ORLVANE AUDIO MANAGER", label, juce::Justification::centredLeft, false);
    }

    for (const auto& [index, text] : { std::pair (Layout::headlinePiece, &headlineLayout), std::pair (Layout::subtitlePiece, &subtitleLayout) })
    {
        if (const auto area = pieces[index].area; ! area.isEmpty())
        {
            ClipTo clip (g, area);
            text->draw (g, area.withHeight (text->getHeight()));
        }
    }

    const auto rows = featureRows();

    for (size_t i = 0; i < rows.size() && Layout::firstRowPiece + i < pieces.size(); ++i)
    {
        const auto row = pieces[Layout::firstRowPiece + i].area;

        if (row.isEmpty())
            continue;

        ClipTo clip (g, row);
        const juce::Rectangle<float> circle (row.getX(), row.getY() + (row.getHeight() - 34.0f) / 2.0f, 34.0f, 34.0f);
        g.setColour (Palette::accent.withAlpha (0.12f));
        g.fillEllipse (circle);
        g.setColour (Palette::accent.withAlpha (0.35f));
        g.drawEllipse (circle.reduced (0.5f), 1.0f);
        orlvane::ui::drawIcon (g, rows[i].icon, { circle.getX() + 9.0f, circle.getY() + 9.0f, 16.0f, 16.0f }, Palette::accentLight, 1.6f);

        g.setColour (Palette::textSecondary);
        g.setFont (orlvane::ui::font (15.0f, 500));
        g.drawText (rows[i].text, row.withTrimmedLeft (48.0f), juce::Justification::centredLeft, true);
    }
}

void SignInView::paintForm (juce::Graphics& g)
{
    const auto fx = (float) layout.formX;
    const auto fw = (float) layout.formWidth;

    g.setColour (Palette::text);
    g.setFont (orlvane::ui::font (28.0f, 700));
    g.drawText (step == emailStep ? tr ("Sign in") : tr ("Enter the code"), juce::Rectangle<float> (fx, layout.titleY, fw, 40.0f), juce::Justification::centredLeft, false);

    hintLayout.draw (g, { fx, layout.hintY, juce::jmax (0.0f, fw), layout.hintHeight });

    if (step == codeStep)
    {
        orlvane::ui::drawIcon (g, orlvane::ui::Icon::account, { fx, layout.codeSentY + 2.0f, 18.0f, 18.0f }, Palette::textTertiary, 1.6f);
        g.setColour (Palette::textSecondary);
        g.setFont (orlvane::ui::font (14.5f, 600));
        g.drawText (emailInput.getText().trim(), juce::Rectangle<float> (fx + 28.0f, layout.codeSentY, fw - 28.0f, 22.0f), juce::Justification::centredLeft, true);
    }

    paintMessageBox (g);

    g.setColour (Palette::textMuted);
    g.setFont (orlvane::ui::font (13.0f, 500));
    g.drawText (tr ("No account yet? It is created when you sign in for the first time."), juce::Rectangle<float> (fx, layout.footerY, fw + 40.0f, 20.0f), juce::Justification::centredLeft, true);
}

void SignInView::paintMessageBox (juce::Graphics& g)
{
    const auto box = layout.messageBox;

    if (box.isEmpty())
        return;

    const auto colour = messageIsError ? Palette::danger : Palette::accent;
    g.setColour (colour.withAlpha (0.08f));
    g.fillRoundedRectangle (box, 10.0f);
    g.setColour (colour.withAlpha (0.25f));
    g.drawRoundedRectangle (box.reduced (0.5f), 10.0f, 1.0f);
    orlvane::ui::drawIcon (g, messageIsError ? orlvane::ui::Icon::error : orlvane::ui::Icon::notice, { box.getX() + 13.0f, box.getY() + 12.0f, 17.0f, 17.0f }, colour, 1.6f);
    messageLayout.draw (g, { box.getX() + 40.0f, box.getY() + 12.0f, box.getWidth() - 50.0f, messageLayout.getHeight() });
}
} // namespace dorva::ui
