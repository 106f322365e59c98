#pragma once

#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "kit/TextInput.h"
#include "model/Dorva.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace dorva::ui
{
/** The full-window screen shown while no account is signed in: a brand panel on the left, and
    on the right the two steps of signing in, the e-mail address (the model e-mails a code) and
    the six-digit code. Each action is one model operation; the view shows its outcome. */
class SignInView : public juce::Component
{
public:
    explicit SignInView (Dorva& model);
    ~SignInView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    /** Where the last layout step put the form and the brand panel (local coordinates). */
    struct Layout
    {
        int step = 0;

        int brandWidth = 0;
        int formX = 0;
        int formWidth = 0;
        float formTop = 0.0f;
        float totalHeight = 0.0f;
        float titleY = 0.0f;
        float hintY = 0.0f;
        float hintHeight = 0.0f;
        /** Step 1 only; the line that names the address the code went to. */
        float codeSentY = 0.0f;
        float inputY = 0.0f;
        float inputHeight = 0.0f;
        float buttonY = 0.0f;
        /** Step 1 only. */
        float linkRowY = 0.0f;
        float formEnd = 0.0f;
        /** Empty when there is no message. */
        juce::Rectangle<float> messageBox;
        float footerY = 0.0f;

        float brandMargin = 0.0f;
        juce::Rectangle<float> logo;
        /** What the blocks below the logo share. */
        juce::Rectangle<float> brandSpace;
        juce::Rectangle<float> brandFooter;

        /** A block below the logo (or a gap between two), as placed, and the height it wants. */
        struct Piece
        {
            juce::Rectangle<float> area;
            float natural = 0.0f;
        };
        /** Top to bottom: the gap above the label, the label, a gap, the headline, a gap, the
            subtitle, a gap, then one piece per feature row. Each got what it wants, or what was
            left of the space. */
        std::vector<Piece> brandPieces;
        static constexpr size_t labelPiece = 1, headlinePiece = 3, subtitlePiece = 5, firstRowPiece = 7;
    };

    const Layout& getLayout() const noexcept { return layout; }
    int getStep() const noexcept { return step; }
    bool isBusy() const noexcept { return busy; }
    const juce::String& getMessage() const noexcept { return message; }
    bool isMessageError() const noexcept { return messageIsError; }

private:
    struct FeatureRow
    {
        orlvane::ui::Icon icon;
        juce::String text;
    };
    /** The brand panel's list, in the current language. */
    static std::vector<FeatureRow> featureRows();

    void applyStep();
    void layOut();
    void layOutBrand();
    void sendCode();
    void submitCode();
    void codeRequested (const juce::String& email, const ApiResult& result);
    void signInAnswered (const ApiResult& result);
    void showOtherAddress();
    void emailChanged();
    void codeChanged();
    void setMessage (const juce::String& text, bool isError);
    void clearCode();
    void focusCurrentField();

    void paintBrand (juce::Graphics& g);
    void paintBrandBlocks (juce::Graphics& g);
    void paintForm (juce::Graphics& g);
    void paintMessageBox (juce::Graphics& g);

    Dorva& model;
    int step = 0;

    orlvane::ui::TextInput emailInput;
    orlvane::ui::CodeEntry codeEntry;
    orlvane::ui::DorvaButton sendButton;
    orlvane::ui::DorvaButton signInButton;
    orlvane::ui::DorvaButton resendButton;
    orlvane::ui::DorvaButton otherAddressButton;

    juce::String message;
    bool messageIsError = false;
    bool busy = false;

    juce::Image logo;
    juce::TextLayout hintLayout, messageLayout, headlineLayout, subtitleLayout;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignInView)
};
} // namespace dorva::ui
