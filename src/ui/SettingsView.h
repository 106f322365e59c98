#pragma once

#include "kit/DorvaButton.h"
#include "kit/Segmented.h"
#include "kit/Switch.h"
#include "model/Dorva.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace dorva::ui
{
/** The settings page: language, start with the system, the vendor and VST3 folders, keeping
    installers, and the program's own version and update. It edits the model's settings record
    and calls the model's operations; saving and applying them is the model's work. */
class SettingsView : public juce::Component,
                     private juce::ChangeListener
{
public:
    explicit SettingsView (Dorva& model);
    ~SettingsView() override;

    /** Refreshes every control from the model and lays the page out again. */
    void update();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens the folder chooser for the VST3 folder or the vendor folder; a chooser still open
        is closed first and its answer never arrives. */
    void chooseFolder (bool vst3);

    /** What a chooser is asked: its title and the folder it starts in. */
    struct FolderRequest
    {
        juce::String title;
        juce::File startFolder;
    };

    /** When set, chooseFolder asks this for the folder instead of opening the system's chooser
        (an empty file: cancelled). Tests answer through it. */
    std::function<juce::File (const FolderRequest&)> chooserAnswer;

    /** The chooser currently open, if any. */
    juce::FileChooser* getOpenChooser() const { return chooser.get(); }

    static constexpr int scrollBarThickness = 10;
    static constexpr int layoutHeight = 942;

    /** The page inside the viewport: it paints the cards and holds the controls. */
    class Content : public juce::Component
    {
    public:
        explicit Content (SettingsView& view);

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Places the controls for the content's width; paint reuses what it found. */
        void layout();

        orlvane::ui::Segmented language;
        orlvane::ui::Switch startWithSystem;
        orlvane::ui::Switch keepInstallers;
        orlvane::ui::DorvaButton changeOrlvane;
        orlvane::ui::DorvaButton orlvaneDefault;
        orlvane::ui::DorvaButton changeVst3;
        orlvane::ui::DorvaButton vst3Standard;
        orlvane::ui::DorvaButton checkForUpdates;
        orlvane::ui::DorvaButton updateProgram;
        orlvane::ui::DorvaButton helpAndSupport;

        /** Layout results: the three cards. */
        juce::Rectangle<int> generalCard, locationsCard, applicationCard;

        /** The name and the version line of the application card, wrapped to the room the
            layout left them (below the buttons' row when beside it is too narrow). */
        std::pair<juce::TextLayout, juce::TextLayout> applicationTexts() const;
        /** Where paint draws them: the name's lines, then the version's, centred together. */
        juce::Rectangle<float> getApplicationTextArea() const;

        /** The content's height for its width: 942, or more when the application card grew. */
        int getLayoutHeight() const;

        /** The texts of the application card start here (from the card's left edge); beside the
            buttons they need at least applicationTextRoom, else the buttons go below. */
        static constexpr int applicationTextLeft = 106;
        static constexpr int applicationTextRoom = 120;
        static constexpr float applicationTextGap = 4.0f;

    private:
        void paintGeneral (juce::Graphics& g);
        void paintLocations (juce::Graphics& g);
        void paintApplication (juce::Graphics& g);
        int cardWidth() const;
        int labelWidth() const { return cardWidth() - 80; }
        void layoutApplicationCard (int cardWidth, int right);

        int applicationTextWidth = 0;
        int applicationTopRowCentre = 0;

        SettingsView& view;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    Content& getContent() { return content; }
    juce::Viewport& getViewport() { return viewport; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void wireControls();
    void languageChosen (int index);
    void folderChosen (const juce::File& result, bool vst3);
    void openSupportPage();

    Dorva& model;
    juce::Viewport viewport;
    Content content;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsView)
};
} // namespace dorva::ui
