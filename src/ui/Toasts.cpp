#include "ui/Toasts.h"

#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "kit/WordBreaks.h"

namespace dorva::ui
{
using orlvane::ui::Palette;

Toasts::Toasts (Dorva& m)
    : model (m)
{
    setInterceptsMouseClicks (true, false);
}

juce::TextLayout Toasts::layoutText (const juce::String& noticeText)
{
    const auto textFont = orlvane::ui::font (14.0f, 500);
    juce::AttributedString text;
    text.setLineSpacing (2.0f);
    text.setWordWrap (juce::AttributedString::byWord);
    // a folder path or an address is one long word: broken so that it stays in the card
    text.append (orlvane::ui::breakLongWords (noticeText, textFont, textWidth), textFont, Palette::text);

    juce::TextLayout layout;
    layout.createLayout (text, textWidth);
    return layout;
}

std::vector<Toasts::Card> Toasts::layoutCards() const
{
    std::vector<Card> cards;
    auto bottom = (float) getHeight() - margin;
    const auto& notices = model.getNotices();

    for (auto it = notices.rbegin(); it != notices.rend(); ++it)
    {
        const auto layout = layoutText (it->text);

        const auto height = layout.getHeight() + 30.0f;
        const juce::Rectangle<float> card ((float) getWidth() - margin - cardWidth, bottom - height, cardWidth, height);
        cards.push_back ({ it->id, it->isError, card, std::move (layout) });
        bottom -= height + 10.0f;
    }

    return cards;
}

juce::Rectangle<int> Toasts::areaOf (const std::vector<juce::Rectangle<float>>& cards)
{
    // the drop shadow: 24 px of blur, 8 px down
    juce::Rectangle<float> area;

    for (const auto& card : cards)
        area = area.isEmpty() ? card : area.getUnion (card);

    return area.isEmpty() ? juce::Rectangle<int>() : area.expanded (26.0f).withTrimmedBottom (-8.0f).getSmallestIntegerContainer();
}

std::vector<juce::Rectangle<float>> Toasts::cardBounds() const
{
    std::vector<juce::Rectangle<float>> cards;

    for (const auto& card : layoutCards())
        cards.push_back (card.bounds);

    return cards;
}

void Toasts::resized()
{
    // a resize repaints the whole layer; the cards moved with its corner
    shownArea = areaOf (cardBounds());
}

void Toasts::noticesChanged()
{
    std::vector<Shown> now;

    for (const auto& notice : model.getNotices())
        now.push_back ({ notice.id, notice.text, notice.isError });

    if (now == shown)
        return;

    shown = std::move (now);
    const auto area = areaOf (cardBounds());
    const auto dirty = shownArea.isEmpty() ? area : (area.isEmpty() ? shownArea : shownArea.getUnion (area));
    shownArea = area;

    if (! dirty.isEmpty())
        repaint (dirty);
}

void Toasts::paint (juce::Graphics& g)
{
    hits.clear();

    for (auto& card : layoutCards())
    {
        const auto& bounds = card.bounds;
        const auto height = bounds.getHeight();
        const auto colour = card.isError ? Palette::danger : Palette::success;

        juce::Path shape;
        shape.addRoundedRectangle (bounds, 12.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 24, { 0, 8 }).drawForPath (g, shape);
        g.setColour (juce::Colour (0xff161a20));
        g.fillPath (shape);
        g.setColour (colour.withAlpha (0.45f));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 12.0f, 1.0f);

        g.setColour (colour);
        g.fillRoundedRectangle (bounds.getX() + 8.0f, bounds.getY() + 10.0f, 4.0f, juce::jmax (0.0f, height - 20.0f), 2.0f);
        orlvane::ui::drawIcon (g, card.isError ? orlvane::ui::Icon::error : orlvane::ui::Icon::installed, { bounds.getX() + 22.0f, bounds.getY() + 15.0f, 18.0f, 18.0f }, colour, 1.7f);
        card.text.draw (g, { bounds.getX() + 50.0f, bounds.getY() + 15.0f, textWidth, card.text.getHeight() });

        hits.push_back ({ card.noticeId, bounds });
    }
}

bool Toasts::hitTest (int x, int y)
{
    const auto point = juce::Point<int> (x, y).toFloat();
    return std::any_of (hits.begin(), hits.end(), [point] (const Hit& h)
                        { return h.bounds.contains (point); });
}

void Toasts::mouseUp (const juce::MouseEvent& event)
{
    for (const auto& h : hits)
    {
        if (h.bounds.contains (event.position))
        {
            model.dismissNotice (h.noticeId);
            return;
        }
    }
}
} // namespace dorva::ui
