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

void Toasts::paint (juce::Graphics& g)
{
    hits.clear();
    auto bottom = (float) getHeight() - margin;
    const auto& notices = model.getNotices();

    for (auto it = notices.rbegin(); it != notices.rend(); ++it)
    {
        const auto layout = layoutText (it->text);

        const auto height = layout.getHeight() + 30.0f;
        const juce::Rectangle<float> card ((float) getWidth() - margin - cardWidth, bottom - height, cardWidth, height);
        const auto colour = it->isError ? Palette::danger : Palette::success;

        juce::Path shape;
        shape.addRoundedRectangle (card, 12.0f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 24, { 0, 8 }).drawForPath (g, shape);
        g.setColour (juce::Colour (0xff161a20));
        g.fillPath (shape);
        g.setColour (colour.withAlpha (0.45f));
        g.drawRoundedRectangle (card.reduced (0.5f), 12.0f, 1.0f);

        g.setColour (colour);
        g.fillRoundedRectangle (card.getX() + 8.0f, card.getY() + 10.0f, 4.0f, juce::jmax (0.0f, height - 20.0f), 2.0f);
        orlvane::ui::drawIcon (g, it->isError ? 22 : 6, { card.getX() + 22.0f, card.getY() + 15.0f, 18.0f, 18.0f }, colour, 1.7f);
        layout.draw (g, { card.getX() + 50.0f, card.getY() + 15.0f, textWidth, layout.getHeight() });

        hits.push_back ({ it->id, card });
        bottom -= height + 10.0f;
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
