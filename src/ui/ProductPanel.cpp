#include "ui/ProductPanel.h"

#include "kit/Palette.h"
#include "l10n/Translations.h"

namespace dorva::ui
{
using orlvane::ui::Palette;

ProductPanel::ProductPanel (Dorva& m, std::function<void()> closedCallback, Clock clockToUse)
    : model (m)
    , closed (std::move (closedCallback))
    , clock (std::move (clockToUse))
{
    closeButton.setTooltip (tr ("Close"));
    closeButton.onClick = [this]
    { close (closeButton.showsFocus()); };

    viewport.setViewedComponent (&content, false);
    // no Tab stop of its own: the wheel, and the keys of the controls inside, scroll it
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (10);

    addAndMakeVisible (viewport);
    addAndMakeVisible (closeButton);
    setWantsKeyboardFocus (true);
    model.addChangeListener (this);
}

ProductPanel::~ProductPanel()
{
    model.removeChangeListener (this);
    stopTimer();
}

double ProductPanel::now() const
{
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
}

void ProductPanel::startSlide()
{
    slideStart = now();
    startTimerHz (60);
}

void ProductPanel::show (const juce::String& code)
{
    const auto* product = model.findProduct (code);

    if (product == nullptr)
        return;

    const auto wasOpen = productCode.isNotEmpty() && ! closing;
    productCode = code;
    closing = false;
    closeButton.setTooltip (tr ("Close"));
    content.setProduct (*product);
    viewport.setViewPosition (0, 0);

    if (! wasOpen)
    {
        focusReturn.remember();
        startSlide();
    }

    setVisible (true);
    resized();
    toFront (true);
    grabKeyboardFocus();
}

void ProductPanel::close (bool byKey)
{
    if (productCode.isEmpty() || closing)
        return;

    closing = true;
    startSlide();
    focusReturn.giveBack (byKey);
}

void ProductPanel::hideNow()
{
    stopTimer();
    closing = false;
    productCode = {};
    setVisible (false);
}

void ProductPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (productCode.isEmpty() || closing)
        return;

    if (const auto* product = model.findProduct (productCode))
    {
        closeButton.setTooltip (tr ("Close"));
        content.setProduct (*product);
    }
    else
    {
        close();
    }
}

void ProductPanel::timerCallback()
{
    if (now() - slideStart >= slideMs)
    {
        stopTimer();

        if (closing)
        {
            closing = false;
            productCode = {};
            setVisible (false);

            if (closed != nullptr)
                closed();

            return;
        }
    }

    resized();
    repaint();
}

float ProductPanel::shownFraction() const
{
    if (! isTimerRunning())
        return productCode.isNotEmpty() && ! closing ? 1.0f : 0.0f;

    const auto p = juce::jlimit (0.0, 1.0, (now() - slideStart) / slideMs);
    const auto e = (1.0 - p) * (1.0 - p) * (1.0 - p);
    return (float) (closing ? e : 1.0 - e);
}

int ProductPanel::panelWidthFor (int pageWidth)
{
    return juce::jmin (pageWidth - 60, 540);
}

juce::Rectangle<int> ProductPanel::panelBounds() const
{
    const auto width = panelWidthFor (getWidth());
    return { getWidth() - (int) (shownFraction() * (float) width), 0, width, getHeight() };
}

void ProductPanel::resized()
{
    const auto panel = panelBounds();
    viewport.setBounds (panel);

    if (content.getWidth() != panel.getWidth() - 10)
        content.setWidth (panel.getWidth() - 10);

    closeButton.setBounds (panel.getRight() - 56, 16, 40, 40);
}

void ProductPanel::paint (juce::Graphics& g)
{
    const auto panel = panelBounds();
    g.fillAll (juce::Colours::black.withAlpha (0.55f * shownFraction()));

    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 40, { -10, 0 }).drawForRectangle (g, panel);
    g.setColour (Palette::field);
    g.fillRect (panel);
    g.setColour (Palette::lineStrong);
    g.fillRect (panel.getX(), 0, 1, getHeight());
}

void ProductPanel::mouseUp (const juce::MouseEvent& event)
{
    if (! panelBounds().toFloat().contains (event.position))
        close();
}

bool ProductPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    close (true);
    return true;
}

namespace
{
    /** The panel as a dialog named by its product, described by the product's state. */
    class PanelAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit PanelAccessibility (ProductPanel& p)
            : juce::AccessibilityHandler (p, juce::AccessibilityRole::dialogWindow)
            , panel (p)
        {
        }

        juce::String getTitle() const override
        {
            const auto& product = panel.getContent().getProduct();
            return product.fullName.isNotEmpty() ? product.fullName : product.name;
        }

        juce::String getDescription() const override { return panel.getContent().getStateLine(); }

    private:
        ProductPanel& panel;
    };
} // namespace

std::unique_ptr<juce::AccessibilityHandler> ProductPanel::createAccessibilityHandler()
{
    return std::make_unique<PanelAccessibility> (*this);
}
} // namespace dorva::ui
