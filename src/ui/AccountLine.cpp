#include "ui/AccountLine.h"

#include "kit/ButtonAccessibility.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"
#include "ui/PageDrawing.h"

namespace dorva::ui
{
using orlvane::ui::font;
using orlvane::ui::Palette;

namespace
{
    /** The line as a button named by the address, described by the connection. */
    class LineAccessibility : public orlvane::ui::ButtonAccessibility
    {
    public:
        explicit LineAccessibility (AccountLine& l)
            : ButtonAccessibility (l, juce::AccessibilityRole::button, Label::text)
            , line (l)
        {
        }

        juce::String getTitle() const override
        {
            const auto email = line.look().email;
            return email.isNotEmpty() ? trFormat ("Signed in as {0}", { email }) : tr ("Account");
        }

        juce::String getDescription() const override { return line.look().state; }

    private:
        AccountLine& line;
    };
} // namespace

AccountLine::AccountLine (std::function<Look()> reader)
    : KeyedButton (juce::String())
    , read (std::move (reader))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AccountLine::refresh()
{
    if (! (read() == painted))
        repaint();
}

std::unique_ptr<juce::AccessibilityHandler> AccountLine::createAccessibilityHandler()
{
    return std::make_unique<LineAccessibility> (*this);
}

void AccountLine::paintButton (juce::Graphics& g, bool, bool)
{
    // in the sidebar's coordinates: the line starts 16 in and 80 above the bottom
    const auto width = (float) getWidth() + 2.0f * (float) left;
    const auto x = (float) -left, bottom = (float) fromBottom;
    painted = read();
    const auto& [email, dot, state] = painted;

    drawAvatar (g, { x + 20.0f, bottom - 72.0f, 40.0f, 40.0f }, email, 17.0f);

    g.setColour (Palette::textSecondary);
    g.setFont (font (13.5f, 600));
    g.drawText (email, juce::Rectangle<float> (x + 72.0f, bottom - 71.0f, juce::jmax (0.0f, width - 88.0f), 20.0f), juce::Justification::centredLeft, true);

    g.setColour (dot);
    g.fillEllipse (x + 72.0f, bottom - 44.5f, 7.0f, 7.0f);

    g.setColour (Palette::textTertiary);
    g.setFont (font (12.5f, 500));
    g.drawText (state, juce::Rectangle<float> (x + 85.0f, bottom - 51.0f, 140.0f, 20.0f), juce::Justification::centredLeft, false);

    if (keys.showsFocus())
        orlvane::ui::FocusCue::drawRing (g, getLocalBounds().toFloat(), 11.0f, Palette::accent.withAlpha (0.9f));
}
} // namespace dorva::ui
