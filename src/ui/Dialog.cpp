#include "ui/Dialog.h"

#include "kit/Drawing.h"
#include "kit/FocusCue.h"
#include "kit/Fonts.h"
#include "kit/Palette.h"
#include "l10n/Translations.h"

namespace dorva::ui
{
using orlvane::ui::DorvaButton;
using orlvane::ui::Palette;

Dialog::Dialog()
    : cancelButton (tr ("Cancel"), DorvaButton::Kind::quiet, orlvane::ui::Icon::none)
{
    setWantsKeyboardFocus (true);
    // Tab goes round the dialog's own buttons only, as in a modal question
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setVisible (false);
    cancelButton.onClick = [this]
    { close (cancelButton.showsFocus()); };
    addAndMakeVisible (cancelButton);
}

void Dialog::open (const juce::String& titleText, const juce::String& bodyText, std::vector<DialogOption> optionsToShow)
{
    title = titleText;
    text = bodyText;
    options = std::move (optionsToShow);
    optionButtons.clear();

    for (size_t i = 0; i < options.size(); ++i)
    {
        auto* button = optionButtons.add (new DorvaButton (options[i].label, options[i].kind, orlvane::ui::Icon::none));
        button->onClick = [this, index = (int) i]
        { choose (index); };
        addAndMakeVisible (button);
    }

    cancelButton.setButtonText (tr ("Cancel"));

    if (! isVisible())
        focusReturn.remember();

    setVisible (true);
    toFront (true);
    resized();
    grabKeyboardFocus();
    repaint();
}

void Dialog::choose (int index)
{
    // closing deletes the button whose click this is, and the options with it: nothing of
    // either may be touched after close()
    const auto action = options[(size_t) index].action;
    close (optionButtons[index]->showsFocus());

    if (action)
        action();
}

void Dialog::close (bool byKey)
{
    // back to the opener while the dialog still holds the focus, before hiding it moves the
    // focus to the window
    if (isVisible())
        focusReturn.giveBack (byKey);

    setVisible (false);
    options.clear();
    optionButtons.clear();
}

namespace
{
    /** The dialog named by its question's title, described by its text. */
    class DialogAccessibility : public juce::AccessibilityHandler
    {
    public:
        DialogAccessibility (Dialog& d, const juce::String& t, const juce::String& x)
            : juce::AccessibilityHandler (d, juce::AccessibilityRole::dialogWindow)
            , title (t)
            , text (x)
        {
        }

        juce::String getTitle() const override { return title; }
        juce::String getDescription() const override { return text; }

    private:
        const juce::String& title;
        const juce::String& text;
    };
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Dialog::createAccessibilityHandler()
{
    return std::make_unique<DialogAccessibility> (*this, title, text);
}

void Dialog::resized()
{
    const auto bounds = getLocalBounds().toFloat();
    const auto boxWidth = juce::jmax (0.0f, juce::jmin (bounds.getWidth() - windowMargin, maximumBoxWidth));
    const auto innerWidth = juce::jmax (0.0f, boxWidth - 2.0f * padding);

    juce::AttributedString attributed;
    attributed.setLineSpacing (3.0f);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, orlvane::ui::font (15.0f, 500), Palette::textSecondary);
    textLayout.createLayout (attributed, innerWidth);
    textHeight = textLayout.getHeight();

    const auto boxHeight = textHeight + 186.0f;
    box = { bounds.getCentreX() - boxWidth / 2.0f, bounds.getCentreY() - boxHeight / 2.0f, boxWidth, boxHeight };

    // one row along the bottom: the options from the last to the first from the right, then Cancel
    const auto rowY = juce::roundToInt (box.getBottom() - 70.0f);
    const auto left = box.getX() + padding;
    auto room = innerWidth;

    for (int i = optionButtons.size(); --i >= 0;)
    {
        auto* button = optionButtons[i];
        const auto width = juce::jmin (juce::jmax ((float) button->getIdealWidth(), minimumOptionWidth), room);
        room -= width;
        button->setBounds (juce::roundToInt (left + room), rowY, juce::roundToInt (width), 44);
        room -= juce::jmin (room, buttonGap);
    }

    const auto cancelWidth = juce::jmin ((float) cancelButton.getIdealWidth(), room);
    cancelButton.setBounds (juce::roundToInt (left + room - cancelWidth), rowY, juce::roundToInt (cancelWidth), 44);
}

void Dialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.62f));

    juce::Path shape;
    shape.addRoundedRectangle (box, 18.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 50, { 0, 18 }).drawForPath (g, shape);
    g.setColour (juce::Colour (0xff12161b));
    g.fillPath (shape);
    g.setColour (Palette::lineStrong);
    g.drawRoundedRectangle (box.reduced (0.5f), 18.0f, 1.0f);

    orlvane::ui::drawGlow (g, { box.getCentreX(), box.getY() }, box.getWidth() / 2.0f, Palette::accent, 0.07f);

    const auto innerWidth = box.getWidth() - 2.0f * padding;
    g.setColour (Palette::text);
    g.setFont (orlvane::ui::font (21.0f, 700));
    g.drawText (title, juce::Rectangle<float> (box.getX() + padding, box.getY() + 30.0f, innerWidth, 30.0f), juce::Justification::centredLeft, true);

    textLayout.draw (g, { box.getX() + padding, box.getY() + 74.0f, innerWidth, textHeight });
}

bool Dialog::keyPressed (const juce::KeyPress& key)
{
    // Tab stays among the dialog's buttons, in reading order (Cancel first); the dialog itself
    // holds the focus when it opens, and the first Tab enters the row
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        const auto forward = ! key.getModifiers().isShiftDown();

        if (hasKeyboardFocus (false))
        {
            if (auto traverser = createKeyboardFocusTraverser())
                if (const auto all = traverser->getAllComponents (this); ! all.empty())
                    orlvane::ui::FocusCue::ByKey::give (*(forward ? all.front() : all.back()));
        }
        else if (auto* focused = getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        {
            focused->moveKeyboardFocusToSibling (forward);
        }

        return true;
    }

    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    close (true);
    return true;
}

void Dialog::mouseUp (const juce::MouseEvent& event)
{
    if (! box.contains (event.position))
        close();
}
} // namespace dorva::ui
