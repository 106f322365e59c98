#include "kit/LookAndFeel.h"

#include "kit/Caret.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace orlvane::ui
{
namespace
{
    juce::Font tooltipFont() { return font (13.0f, 500); }

    juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour, float width)
    {
        juce::AttributedString s;
        s.setWordWrap (juce::AttributedString::byWord);
        s.setLineSpacing (2.0f);
        s.setJustification (juce::Justification::topLeft);
        s.append (text, tooltipFont(), colour);

        juce::TextLayout layout;
        layout.createLayout (s, width);
        return layout;
    }

    // A popup item's highlight sits 4 in from its sides; the text starts 14 further in and keeps
    // 26 free on the right for the tick dot. The ideal width leaves the same room, or JUCE's
    // menu (as wide as its widest ideal item) cuts the longest text short.
    constexpr float popupHighlightInset = 4.0f;
    constexpr float popupTextLeft = 14.0f;
    constexpr float popupTextRight = 26.0f;

    juce::Rectangle<float> popupTextArea (juce::Rectangle<float> inner)
    {
        return { inner.getX() + popupTextLeft, inner.getY(), juce::jmax (0.0f, inner.getWidth() - popupTextLeft - popupTextRight), inner.getHeight() };
    }

    juce::Rectangle<float> outlineArea (int width, int height)
    {
        return { 0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1) };
    }
} // namespace

LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::window);
    setColour (juce::DocumentWindow::textColourId, Palette::textSecondary);
    setColour (juce::TextEditor::textColourId, Palette::text);
    setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f));
    setColour (juce::TextEditor::highlightedTextColourId, Palette::text);
    setColour (juce::CaretComponent::caretColourId, Palette::accent);
    setColour (juce::TextEditor::backgroundColourId, Palette::field);
    setColour (juce::TextEditor::outlineColourId, Palette::line);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    setColour (juce::ScrollBar::thumbColourId, Palette::lineStrong);
    setColour (juce::PopupMenu::backgroundColourId, Palette::surface);
    setColour (juce::PopupMenu::textColourId, Palette::textSecondary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::raised);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::raised);
    setColour (juce::TooltipWindow::textColourId, Palette::textSecondary);
    setColour (juce::TooltipWindow::outlineColourId, Palette::lineStrong);
    setColour (juce::Slider::trackColourId, Palette::accent);
    setColour (juce::Slider::thumbColourId, Palette::text);
    setColour (juce::Slider::backgroundColourId, Palette::lineStrong);
    setColour (juce::AlertWindow::backgroundColourId, Palette::surface);
    setColour (juce::AlertWindow::textColourId, Palette::textSecondary);
    setColour (juce::AlertWindow::outlineColourId, Palette::lineStrong);
    setColour (juce::TextButton::buttonColourId, Palette::raised);
    setColour (juce::TextButton::textColourOffId, Palette::text);
}

//==============================================================================
void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    if (thumbSize <= 0)
        return;

    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<float> ((float) x + 3.0f, (float) thumbStartPosition, (float) width - 6.0f, (float) thumbSize)
                           : juce::Rectangle<float> ((float) thumbStartPosition, (float) y + 3.0f, (float) thumbSize, (float) height - 6.0f);

    if (thumb.isEmpty())
        return;

    const auto base = bar.findColour (juce::ScrollBar::thumbColourId);
    const auto colour = isMouseDown ? Palette::textMuted : (isMouseOver ? base.brighter (0.25f) : base);

    g.setColour (colour.withAlpha (0.9f));
    g.fillRoundedRectangle (thumb, juce::jmin (thumb.getWidth(), thumb.getHeight()) * 0.5f);
}

int LookAndFeel::getDefaultScrollbarWidth() { return 10; }

//==============================================================================
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& f)
{
    if (f.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return interTypeface (500);

    return juce::LookAndFeel_V4::getTypefaceForFont (f);
}

//==============================================================================
juce::CaretComponent* LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    return new Caret (keyFocusOwner);
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height), 10.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto area = outlineArea (width, height);

    if (editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        // the ring follows the editor's focused-outline colour, so an editor that paints its own
        // focus (the code entry) can make it transparent
        const auto ring = editor.findColour (juce::TextEditor::focusedOutlineColourId);
        g.setColour (ring.withMultipliedAlpha (0.18f));
        g.drawRoundedRectangle (area, 10.0f, 3.0f);
        g.setColour (ring.withMultipliedAlpha (0.9f));
        g.drawRoundedRectangle (area, 10.0f, 1.2f);
    }
    else
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRoundedRectangle (area, 10.0f, 1.0f);
    }
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (Palette::lineStrong);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool /*hasSubMenu*/, const juce::String& text, const juce::String& /*shortcutKeyText*/, const juce::Drawable* /*icon*/, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (Palette::line);
        g.fillRect (area.getX() + 10, area.getY() + area.getHeight() / 2, juce::jmax (0, area.getWidth() - 20), 1);
        return;
    }

    const auto inner = area.toFloat().reduced (popupHighlightInset, 1.0f);
    auto colour = isActive ? (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId))
                           : Palette::textMuted;

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId).brighter (0.06f));
        g.fillRoundedRectangle (inner, 6.0f);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    g.drawText (text, popupTextArea (inner), juce::Justification::centredLeft, true);

    if (isTicked)
    {
        g.setColour (Palette::accent);
        g.fillEllipse (inner.getRight() - 17.0f, inner.getCentreY() - 3.0f, 6.0f, 6.0f);
    }
}

juce::Font LookAndFeel::getPopupMenuFont() { return font (14.0f, 500); }

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);

    if (isSeparator)
        return;

    // the text in the font it is drawn in (JUCE's own measure may shrink it to the item height)
    const auto textWidth = getPopupMenuFont().getStringWidthFloat (text);
    idealWidth = (int) std::ceil (textWidth + 2.0f * popupHighlightInset + popupTextLeft + popupTextRight);
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto enabled = slider.isEnabled();
    const auto centreY = (float) y + (float) height * 0.5f;
    const auto track = juce::Rectangle<float> ((float) x, centreY - 2.0f, (float) width, 4.0f);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (track, 2.0f);

    g.setColour (enabled ? slider.findColour (juce::Slider::trackColourId) : Palette::textMuted);
    g.fillRoundedRectangle (track.withWidth (juce::jlimit (0.0f, track.getWidth(), sliderPos - (float) x)), 2.0f);

    const auto diameter = slider.isMouseOverOrDragging() ? 14.0f : 12.0f;
    const auto thumb = juce::Rectangle<float> (diameter, diameter).withCentre ({ sliderPos, centreY });

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (thumb.translated (0.0f, 1.0f));
    g.setColour (enabled ? slider.findColour (juce::Slider::thumbColourId) : Palette::textTertiary);
    g.fillEllipse (thumb);
}

int LookAndFeel::getSliderThumbRadius (juce::Slider&) { return 7; }

//==============================================================================
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto f = tooltipFont();
    auto widest = 0.0f;

    for (const auto& line : juce::StringArray::fromLines (tipText))
        widest = juce::jmax (widest, f.getStringWidthFloat (line));

    const auto textWidth = juce::jmin (widest + 2.0f, 420.0f);
    const auto textHeight = (int) std::ceil (tooltipLayout (tipText, juce::Colours::black, textWidth).getHeight());

    const auto width = juce::jmin ((int) std::ceil (textWidth + 20.0f), parentArea.getWidth());
    const auto height = juce::jmin (textHeight + 14, parentArea.getHeight());

    auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - width - 12 : screenPos.x + 24;
    auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - textHeight - 20 : screenPos.y + 6;

    // inside the parent area; where both edges cannot hold, the left and top ones win
    x = juce::jmax (parentArea.getX(), juce::jmin (x, parentArea.getRight() - width));
    y = juce::jmax (parentArea.getY(), juce::jmin (y, parentArea.getBottom() - height));

    return { x, y, width, height };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto box = juce::Rectangle<float> ((float) width, (float) height);

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (outlineArea (width, height), 7.0f, 1.0f);

    const auto textArea = box.reduced (10.0f, 7.0f);
    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId), textArea.getWidth()).draw (g, textArea);
}

} // namespace orlvane::ui
