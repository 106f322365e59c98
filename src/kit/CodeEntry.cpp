#include "kit/CodeEntry.h"

#include "kit/Fonts.h"
#include "kit/Palette.h"

namespace orlvane::ui
{

namespace
{
    juce::String digitsOf (const juce::String& text)
    {
        return text.retainCharacters ("0123456789").substring (0, CodeEntry::length);
    }

    class CodeAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit CodeAccessibility (CodeEntry& e)
            : juce::AccessibilityHandler (e,
                                          juce::AccessibilityRole::editableText,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::focus, [&e]
                                                                                  { e.editor.grabKeyboardFocus(); }),
                                          { std::make_unique<Code> (e) })
            , entry (e)
        {
        }

        juce::String getTitle() const override
        {
            const auto own = entry.getTitle();
            return own.isNotEmpty() ? own : entry.editor.getTitle();
        }

        juce::AccessibleState getCurrentState() const override
        {
            return entry.isEnabled() ? juce::AccessibilityHandler::getCurrentState() : juce::AccessibleState();
        }

    private:
        // the digits typed so far; a value set from outside goes through the same filter as typing
        class Code : public juce::AccessibilityTextValueInterface
        {
        public:
            explicit Code (CodeEntry& e)
                : entry (e)
            {
            }

            bool isReadOnly() const override { return ! entry.isEnabled() || entry.editor.isReadOnly(); }
            juce::String getCurrentValueAsString() const override { return entry.editor.getText(); }

            void setValueAsString (const juce::String& newValue) override
            {
                if (! isReadOnly())
                    entry.editor.setText (digitsOf (newValue));
            }

        private:
            CodeEntry& entry;
        };

        CodeEntry& entry;
    };
} // namespace

CodeEntry::CodeEntry()
{
    for (auto id : { juce::TextEditor::textColourId,
                     juce::TextEditor::backgroundColourId,
                     juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId,
                     juce::TextEditor::highlightColourId,
                     juce::TextEditor::highlightedTextColourId })
        editor.setColour (id, juce::Colours::transparentBlack);

    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::transparentBlack);
    editor.setMultiLine (false);
    editor.setScrollbarsShown (false);
    editor.setInputFilter (&filter, false);
    editor.addListener (this);
    // the control stands for its editor: one field with the code as its value
    editor.setAccessible (false);
    addAndMakeVisible (editor);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

CodeEntry::~CodeEntry()
{
    blink.stopTimer();
    editor.removeListener (this);
    editor.setInputFilter (nullptr, false);
}

juce::String CodeEntry::DigitFilter::filterNewText (juce::TextEditor& ed, const juce::String& newInput)
{
    // an empty editor was cleared (the owner's clear() is silent): whatever comes next is new
    if (ed.getTotalNumChars() == 0)
        owner.handledText.clear();

    const auto room = length - (ed.getTotalNumChars() - ed.getHighlightedRegion().getLength());
    return digitsOf (newInput).substring (0, juce::jmax (0, room));
}

void CodeEntry::Blink::restart()
{
    const auto now = juce::Time::getMillisecondCounter();
    startTimer ((int) (530 - now % 530) + 1);
}

void CodeEntry::Blink::timerCallback()
{
    owner.repaint();
    restart();
}

void CodeEntry::updateBlink()
{
    if (editor.hasKeyboardFocus (false) && editor.getText().length() < length)
    {
        if (! blink.isTimerRunning())
            blink.restart();
    }
    else
    {
        blink.stopTimer();
    }
}

void CodeEntry::resized()
{
    editor.setBounds (getLocalBounds());
}

void CodeEntry::mouseDown (const juce::MouseEvent&)
{
    editor.grabKeyboardFocus();
}

std::unique_ptr<juce::AccessibilityHandler> CodeEntry::createAccessibilityHandler()
{
    return std::make_unique<CodeAccessibility> (*this);
}

void CodeEntry::focusOfChildComponentChanged (FocusChangeType)
{
    updateBlink();
    repaint();

    // the editor has no handler of its own, so the screen reader's focus follows it to this one
    if (editor.hasKeyboardFocus (false))
        if (auto* handler = getAccessibilityHandler())
            handler->grabFocus();
}

void CodeEntry::textEditorTextChanged (juce::TextEditor&)
{
    const auto text = editor.getText();

    if (text == handledText)
        return;

    handledText = text;
    updateBlink();
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

    if (onChange)
        onChange();

    if (text.length() == length && onComplete)
        onComplete();
}

void CodeEntry::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (onComplete && editor.getText().length() == length)
        onComplete();
}

void CodeEntry::paint (juce::Graphics& g)
{
    const auto text = editor.getText();
    const auto filled = juce::jmin (text.length(), length);
    const auto active = editor.hasKeyboardFocus (false) ? juce::jmin (filled, length - 1) : -1;
    const auto boxWidth = ((float) getWidth() - 50.0f) / (float) length;
    const auto height = (float) getHeight();

    for (int i = 0; i < length; ++i)
    {
        const auto box = juce::Rectangle<float> ((float) i * (boxWidth + 10.0f) + 0.5f, 0.5f, juce::jmax (0.0f, boxWidth - 1.0f), juce::jmax (0.0f, height - 1.0f));

        g.setColour (Palette::field);
        g.fillRoundedRectangle (box, 10.0f);

        if (i == active)
        {
            g.setColour (Palette::accent.withAlpha (0.16f));
            g.drawRoundedRectangle (box.expanded (1.5f), 11.5f, 3.0f);
            g.setColour (Palette::accent);
            g.drawRoundedRectangle (box, 10.0f, 1.5f);
        }
        else
        {
            g.setColour (i < filled ? Palette::lineStrong.brighter (0.15f) : Palette::line);
            g.drawRoundedRectangle (box, 10.0f, 1.0f);
        }

        if (i < filled)
        {
            g.setColour (Palette::text);
            g.setFont (font (26.0f, 600));
            g.drawText (text.substring (i, i + 1), box, juce::Justification::centred, false);
        }
        else if (i == active && (juce::Time::getMillisecondCounter() / 530) % 2 == 0)
        {
            g.setColour (Palette::accent);
            g.fillRect (juce::Rectangle<float> (2.0f, 0.42f * box.getHeight()).withCentre (box.getCentre()));
        }
    }
}

} // namespace orlvane::ui
