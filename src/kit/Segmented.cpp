#include "kit/Segmented.h"

#include "kit/ControlGeometry.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

namespace
{
    class SegmentedAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit SegmentedAccessibility (Segmented& s)
            : juce::AccessibilityHandler (s, juce::AccessibilityRole::comboBox, {}, { std::make_unique<Choice> (s) })
            , control (s)
        {
        }

        juce::String getTitle() const override
        {
            const auto own = control.getTitle();
            return own.isNotEmpty() ? own : control.getTooltip();
        }

        juce::String getHelp() const override
        {
            const auto tooltip = control.getTooltip();
            return tooltip == getTitle() ? juce::String() : tooltip;
        }

        juce::AccessibleState getCurrentState() const override
        {
            return control.isEnabled() ? juce::AccessibilityHandler::getCurrentState() : juce::AccessibleState();
        }

    private:
        // the selected option's text; setting an option's text chooses it
        class Choice : public juce::AccessibilityTextValueInterface
        {
        public:
            explicit Choice (Segmented& s)
                : control (s)
            {
            }

            bool isReadOnly() const override { return ! control.isEnabled(); }
            juce::String getCurrentValueAsString() const override { return control.options[control.selected]; }
            void setValueAsString (const juce::String& option) override { control.choose (control.options.indexOf (option)); }

        private:
            Segmented& control;
        };

        Segmented& control;
    };
} // namespace

Segmented::Segmented()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

std::unique_ptr<juce::AccessibilityHandler> Segmented::createAccessibilityHandler()
{
    return std::make_unique<SegmentedAccessibility> (*this);
}

void Segmented::choose (int index)
{
    if (! isEnabled() || index < 0 || index >= options.size() || index == selected)
        return;

    selected = index;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    if (onChange)
        onChange (index);
}

bool Segmented::keyPressed (const juce::KeyPress& key)
{
    const auto count = options.size();

    if (! isEnabled() || count == 0 || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    int target;

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        target = selected - 1;
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        target = selected + 1;
    else if (code == juce::KeyPress::homeKey)
        target = 0;
    else if (code == juce::KeyPress::endKey)
        target = count - 1;
    else
        return false;

    // the ends do not wrap round, and keep the key from scrolling what holds the control
    focusCue.keyUsed (*this);
    choose (juce::jlimit (0, count - 1, target));
    return true;
}

void Segmented::focusGained (FocusChangeType cause)
{
    focusCue.focusGained (*this, cause);
}

void Segmented::focusLost (FocusChangeType)
{
    focusCue.focusLost (*this);
}

void Segmented::paint (juce::Graphics& g)
{
    const auto inner = innerBounds (*this);
    const auto enabled = isEnabled();

    g.setColour (Palette::field);
    g.fillRoundedRectangle (inner, inner.getHeight() * 0.5f);
    g.setColour (Palette::line);
    g.drawRoundedRectangle (inner, inner.getHeight() * 0.5f, 1.0f);

    if (focusCue.isShown (*this))
        FocusCue::drawRing (g, inner, inner.getHeight() * 0.5f, Palette::accent.withAlpha (0.9f));

    const auto count = options.size();

    if (count == 0)
        return;

    const auto segmentWidth = inner.getWidth() / (float) count;

    for (int i = 0; i < count; ++i)
    {
        const auto segment = juce::Rectangle<float> (inner.getX() + (float) i * segmentWidth, inner.getY(), segmentWidth, inner.getHeight())
                                 .reduced (3.0f);
        const auto isSelected = i == selected;

        if (isSelected)
        {
            g.setColour (enabled ? Palette::raised.brighter (0.08f) : Palette::raised);
            g.fillRoundedRectangle (segment, segment.getHeight() * 0.5f);
            g.setColour (enabled ? Palette::accent.withAlpha (0.55f) : Palette::lineStrong);
            g.drawRoundedRectangle (segment, segment.getHeight() * 0.5f, 1.0f);
        }

        g.setColour (isSelected ? (enabled ? Palette::text : Palette::textTertiary)
                                : (enabled ? Palette::textTertiary : Palette::textMuted));
        g.setFont (font (13.5f, isSelected ? 600 : 500));
        g.drawText (options[i], segment, juce::Justification::centred, true);
    }
}

void Segmented::mouseUp (const juce::MouseEvent& e)
{
    const auto count = options.size();

    if (! isEnabled() || count == 0)
        return;

    // a release on the outermost pixel column still counts as over the control
    const auto p = e.position;

    if (p.x < 0.0f || p.y < 0.0f || p.x > (float) getWidth() || p.y > (float) getHeight())
        return;

    choose (juce::jlimit (0, count - 1, (int) (p.x / ((float) getWidth() / (float) count))));
}

} // namespace orlvane::ui
