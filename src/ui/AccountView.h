#pragma once

#include "kit/DorvaButton.h"
#include "model/Dorva.h"
#include "ui/DialogOption.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace dorva::ui
{
/** The account page: who is signed in, a link to the account page of the vendor's site, and
    signing out after a question in the window's dialog. It reads the model and calls its
    operations; the question goes through the opener its owner gives it. */
class AccountView : public juce::Component,
                    private juce::ChangeListener
{
public:
    /** Shows an in-window question: its title, its text and its options. */
    using DialogOpener = std::function<void (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)>;

    AccountView (Dorva& model, DialogOpener openDialog);
    ~AccountView() override;

    /** Sets the button texts in the current language and lays the page out again. */
    void update();

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int scrollBarThickness = 10;
    static constexpr int layoutHeight = 270;

    /** The page inside the viewport: it paints the card and holds the two buttons. */
    class Content : public juce::Component
    {
    public:
        explicit Content (AccountView& view);

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Places the buttons for the content's width; paint reuses what it found. */
        void layout();

        /** The card's two lines: the account's name, or its address when it has none, and below
            it the address, or what kind of account it is. */
        struct Lines
        {
            juce::String first, second;
        };
        Lines lines() const;

        orlvane::ui::DorvaButton accountPage;
        orlvane::ui::DorvaButton signOut;

        /** Layout results: the account card, and the column of the name and e-mail lines, which
            ends 16 pixels before "Account page". */
        juce::Rectangle<int> accountCard;
        juce::Rectangle<float> textColumn;

    private:
        AccountView& view;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    Content& getContent() { return content; }
    juce::Viewport& getViewport() { return viewport; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void confirmSignOut();

    Dorva& model;
    DialogOpener openDialog;
    juce::Viewport viewport;
    Content content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountView)
};
} // namespace dorva::ui
