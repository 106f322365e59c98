#include "ui/SettingsView.h"

#include "base/ChosenFolders.h"
#include "base/ProgramConstants.h"
#include "base/ValidationRules.h"
#include "kit/Artwork.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/Icons.h"
#include "kit/Palette.h"
#include "kit/WordBreaks.h"
#include "l10n/Translations.h"
#include "ui/PageDrawing.h"

namespace dorva::ui
{
namespace
{
    using orlvane::ui::DorvaButton;
    using orlvane::ui::font;
    using orlvane::ui::Icon;
    using orlvane::ui::Palette;

    /** The language setting of each segment, in segment order. */
    const juce::StringArray languageValues { "auto", "en", "pl" };

    // the page's fixed rows (content coordinates)
    constexpr int cardX = 40, labelX = 96;
    constexpr int generalTop = 118, generalHeight = 196;
    constexpr int locationsTop = 332, locationsHeight = 420;
    constexpr int applicationTop = 770, applicationHeight = 132;
    constexpr int languageLabel = 196, startLabel = 252;
    constexpr int orlvaneLabel = 410, vst3Label = 506, programsLabel = 602;
    constexpr int separatorY = 674, keepLabel = 686;

    /** A folder row's buttons: the reset button (when shown) at the right edge, "Change..." 8 to
        its left; returns the left edge of "Change...". */
    int placeFolderButtons (DorvaButton& change, DorvaButton& reset, int right, int labelTop)
    {
        const auto y = labelTop + 28;
        auto x = right;

        if (reset.isVisible())
        {
            x -= reset.getIdealWidth();
            reset.setBounds (x, y, reset.getIdealWidth(), 34);
            x -= 8;
        }

        change.setBounds (x - change.getIdealWidth(), y, change.getIdealWidth(), 34);
        return change.getX();
    }
} // namespace

//==============================================================================
SettingsView::Content::Content (SettingsView& v)
    : changeOrlvane ({}, DorvaButton::Kind::secondary, Icon::folder)
    , orlvaneDefault ({}, DorvaButton::Kind::quiet, Icon::none)
    , changeVst3 ({}, DorvaButton::Kind::secondary, Icon::folder)
    , vst3Standard ({}, DorvaButton::Kind::quiet, Icon::none)
    , checkForUpdates ({}, DorvaButton::Kind::secondary, Icon::refresh)
    , updateProgram ({}, DorvaButton::Kind::primary, Icon::download)
    , helpAndSupport ({}, DorvaButton::Kind::link, Icon::openInBrowser)
    , view (v)
{
    for (auto* button : { &changeOrlvane, &orlvaneDefault, &changeVst3, &vst3Standard, &checkForUpdates, &updateProgram, &helpAndSupport })
    {
        button->compact = true;
        addAndMakeVisible (button);
    }

    addAndMakeVisible (language);
    addAndMakeVisible (startWithSystem);
    addAndMakeVisible (keepInstallers);
}

int SettingsView::Content::cardWidth() const
{
    return juce::jmin (880, getWidth() - 80);
}

void SettingsView::Content::resized()
{
    layout();
}

void SettingsView::Content::layout()
{
    const auto cw = cardWidth();
    const auto right = cardX + cw - 24;

    generalCard = { cardX, generalTop, cw, generalHeight };
    locationsCard = { cardX, locationsTop, cw, locationsHeight };
    applicationCard = { cardX, applicationTop, cw, applicationHeight };

    language.setBounds (right - 330, languageLabel + 2, 330, 40);
    startWithSystem.setBounds (right - 44, startLabel + 6, 44, 28);
    keepInstallers.setBounds (right - 44, keepLabel + 2, 44, 28);

    placeFolderButtons (changeOrlvane, orlvaneDefault, right, orlvaneLabel);
    placeFolderButtons (changeVst3, vst3Standard, right, vst3Label);

    layoutApplicationCard (cw, right);
}

void SettingsView::Content::layoutApplicationCard (int cw, int right)
{
    // the buttons' row, right to left: the link, then the update (when offered) and the check
    auto rowWidth = helpAndSupport.getIdealWidth() + 12 + checkForUpdates.getIdealWidth();

    if (updateProgram.isVisible())
        rowWidth += updateProgram.getIdealWidth() + 10;

    // the name and the version wrap beside the buttons; where even that leaves too little room
    // (a narrow window, longer labels in Polish) the buttons go below them and the card grows
    const auto textX = cardX + applicationTextLeft;
    const auto besideRoom = right - rowWidth - 16 - textX;
    const auto buttonsBelow = besideRoom < applicationTextRoom;
    applicationTextWidth = buttonsBelow ? right - textX : besideRoom;

    const auto texts = applicationTexts();
    const auto textHeight = (int) std::ceil (texts.first.getHeight() + applicationTextGap + texts.second.getHeight());
    const auto topRow = juce::jmax (64, textHeight);
    const auto height = buttonsBelow ? juce::jmax (applicationHeight, 24 + topRow + 16 + 36 + 24)
                                     : juce::jmax (applicationHeight, topRow + 48);
    applicationCard = { cardX, applicationTop, cw, height };
    applicationTopRowCentre = buttonsBelow ? applicationTop + 24 + topRow / 2 : applicationCard.getCentreY();

    const auto centre = buttonsBelow ? applicationCard.getBottom() - 24 - 18 : applicationCard.getCentreY();
    auto x = right - helpAndSupport.getIdealWidth();
    helpAndSupport.setBounds (x, centre - 17, helpAndSupport.getIdealWidth(), 34);
    x -= 12;

    if (updateProgram.isVisible())
    {
        x -= updateProgram.getIdealWidth();
        updateProgram.setBounds (x, centre - 18, updateProgram.getIdealWidth(), 36);
        x -= 10;
    }

    checkForUpdates.setBounds (x - checkForUpdates.getIdealWidth(), centre - 18, checkForUpdates.getIdealWidth(), 36);
}

std::pair<juce::TextLayout, juce::TextLayout> SettingsView::Content::applicationTexts() const
{
    const auto& latest = view.model.getLatestDorvaVersion();
    const auto version = latest.isNotEmpty() ? trFormat ("Version {0} · {1} is available", { programVersion, latest })
                                             : trFormat ("Version {0} · up to date", { programVersion });
    const auto width = (float) juce::jmax (1, applicationTextWidth);

    const auto wrapped = [width] (const juce::String& text, const juce::Font& f, juce::Colour colour)
    {
        juce::AttributedString attributed;
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.append (orlvane::ui::breakLongWords (text, f, width), f, colour);
        juce::TextLayout layout;
        layout.createLayout (attributed, width);
        return layout;
    };

    return { wrapped (applicationName, font (17.0f, 600), Palette::text), wrapped (version, font (13.5f, 500), Palette::textTertiary) };
}

int SettingsView::Content::getLayoutHeight() const
{
    return juce::jmax (layoutHeight, applicationCard.getBottom() + 40);
}

void SettingsView::Content::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
    orlvane::ui::drawGlow (g, { (float) getWidth() - 120.0f, -40.0f }, 420.0f, Palette::accent, 0.06f);

    drawViewHeader (g, getWidth(), tr ("Settings"), tr ("Orlvane Audio Manager on this computer"));
    paintGeneral (g);
    paintLocations (g);
    paintApplication (g);
}

void SettingsView::Content::paintGeneral (juce::Graphics& g)
{
    drawSectionCard (g, generalCard.toFloat(), tr ("General"), {}, Icon::sliders);

    drawSettingRow (g, labelX, languageLabel, (float) (language.getX() - 20 - labelX), tr ("Language"), tr ("Automatic follows the language of the system."));
    drawSettingRow (g, labelX, startLabel, (float) (startWithSystem.getX() - 20 - labelX), tr ("Start with the system"), tr ("The Manager then starts hidden next to the clock and looks for updates."));
}

void SettingsView::Content::paintLocations (juce::Graphics& g)
{
    const auto& settings = view.model.getSettings();
    const auto width = (float) labelWidth();
    const auto standard = isStandardVst3 (settings);

    drawSectionCard (g, locationsCard.toFloat(), tr ("Locations"), tr ("Where Orlvane Audio products and their data go on this computer"), Icon::folder);

    const auto note = [&] (int y, const juce::String& text, juce::Colour colour)
    {
        g.setColour (colour);
        g.setFont (font (13.0f, 500));
        g.drawText (text, juce::Rectangle<float> (labelX, (float) y, width, 20.0f), juce::Justification::centredLeft, true);
    };

    drawSettingRow (g, labelX, orlvaneLabel, width, tr ("Orlvane Audio folder"), {});
    drawPathBox (g, labelX, orlvaneLabel + 30, (float) (changeOrlvane.getX() - 10 - labelX), effectiveOrlvaneFolder (settings).getFullPathName(), false);
    note (orlvaneLabel + 66, tr ("Libraries, presets and AI models. You can move it to another drive."), Palette::textTertiary);

    drawSettingRow (g, labelX, vst3Label, width, tr ("VST3 plug-in folder"), {});
    drawPathBox (g, labelX, vst3Label + 30, (float) (changeVst3.getX() - 10 - labelX), effectiveVst3Folder (settings).getFullPathName(), ! standard);

    if (standard)
        note (vst3Label + 66, tr ("The standard folder: every DAW finds the plug-ins here."), Palette::textTertiary);
    else
        note (vst3Label + 66, tr ("Not the standard folder: Cubase and Nuendo look for VST3 plug-ins only in the standard one."), Palette::warning.brighter (0.2f));

    drawSettingRow (g, labelX, programsLabel, width, tr ("Programs"), {});
    drawPathBox (g, labelX, programsLabel + 30, width, allowedProgramRoots()[0], false);

    g.setColour (Palette::line);
    g.fillRect (juce::Rectangle<float> (labelX, separatorY, width, 1.0f));

    drawSettingRow (g, labelX, keepLabel, (float) (keepInstallers.getX() - 20 - labelX), tr ("Keep downloaded installers"), tr ("Keeps them in the Manager folder of your user profile (Downloads)."));
}

void SettingsView::Content::paintApplication (juce::Graphics& g)
{
    const auto card = applicationCard.toFloat();
    const auto centre = (float) applicationTopRowCentre;

    orlvane::ui::drawPanel (g, card, 16.0f, false);
    orlvane::ui::drawImageFitted (g, orlvane::ui::appIconImage(), { card.getX() + 24.0f, centre - 32.0f, 64.0f, 64.0f }, false, 1.0f);

    // the name above the version, wrapped to the room the layout found
    const auto texts = applicationTexts();
    const auto area = getApplicationTextArea();
    texts.first.draw (g, area.withHeight (texts.first.getHeight()));
    texts.second.draw (g, area.withTrimmedTop (texts.first.getHeight() + applicationTextGap));
}

juce::Rectangle<float> SettingsView::Content::getApplicationTextArea() const
{
    const auto texts = applicationTexts();
    const auto height = texts.first.getHeight() + applicationTextGap + texts.second.getHeight();
    return { (float) (applicationCard.getX() + applicationTextLeft), (float) applicationTopRowCentre - height / 2.0f, (float) applicationTextWidth, height };
}

//==============================================================================
SettingsView::SettingsView (Dorva& m)
    : model (m)
    , content (*this)
{
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setViewedComponent (&content, false);
    // no Tab stop of its own: the wheel, and the keys of the controls inside, scroll it
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);

    wireControls();
    model.addChangeListener (this);
    update();
}

SettingsView::~SettingsView()
{
    model.removeChangeListener (this);
}

void SettingsView::wireControls()
{
    auto& c = content;
    auto& settings = model.getSettings();

    c.language.onChange = [this] (int index)
    { languageChosen (index); };

    c.startWithSystem.onClick = [this, &settings]
    {
        settings.launchAtLogin = content.startWithSystem.getToggleState();
        model.settingsChanged();
    };

    c.keepInstallers.onClick = [this, &settings]
    {
        settings.keepInstallers = content.keepInstallers.getToggleState();
        model.settingsChanged();
    };

    c.changeOrlvane.onClick = [this]
    { chooseFolder (false); };
    c.changeVst3.onClick = [this]
    { chooseFolder (true); };

    c.orlvaneDefault.onClick = [this, &settings]
    {
        settings.orlvaneFolder = {};
        model.settingsChanged();
    };

    c.vst3Standard.onClick = [this, &settings]
    {
        settings.vst3Folder = {};
        model.settingsChanged();
    };

    c.checkForUpdates.onClick = [this]
    { model.refresh(); };
    c.updateProgram.onClick = [this]
    { model.updateDorva(); };
    c.helpAndSupport.onClick = [this]
    { openSupportPage(); };
}

void SettingsView::languageChosen (int index)
{
    model.getSettings().language = languageValues[juce::jlimit (0, languageValues.size() - 1, index)];
    model.settingsChanged();
    // the catalogue's texts come in the new language
    model.refresh();
}

void SettingsView::openSupportPage()
{
    const auto& support = model.getSupportUrl();
    model.openUrl (support.isNotEmpty() ? support : juce::String (buildconfig::webOrigin) + "/support");
}

void SettingsView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

void SettingsView::update()
{
    const auto& settings = model.getSettings();
    const auto& latest = model.getLatestDorvaVersion();
    auto& c = content;

    c.language.options = { tr ("Automatic"), "English", "Polski" };
    c.language.selected = juce::jmax (0, languageValues.indexOf (settings.language));
    c.language.repaint();

    // the rows' labels name the controls for screen readers
    c.language.setTitle (tr ("Language"));
    c.startWithSystem.setTitle (tr ("Start with the system"));
    c.keepInstallers.setTitle (tr ("Keep downloaded installers"));

    c.startWithSystem.setToggleState (settings.launchAtLogin, juce::dontSendNotification);
    c.keepInstallers.setToggleState (settings.keepInstallers, juce::dontSendNotification);

    c.changeOrlvane.setButtonText (tr ("Change..."));
    c.changeVst3.setButtonText (tr ("Change..."));
    c.orlvaneDefault.setButtonText (tr ("Default"));
    c.vst3Standard.setButtonText (tr ("Standard"));
    c.checkForUpdates.setButtonText (tr ("Check for updates"));
    c.updateProgram.setButtonText (trFormat ("Update to {0}", { latest }));
    c.helpAndSupport.setButtonText (tr ("Help and support"));

    c.orlvaneDefault.setVisible (settings.orlvaneFolder.isNotEmpty());
    c.vst3Standard.setVisible (! isStandardVst3 (settings));
    c.updateProgram.setVisible (latest.isNotEmpty());

    resized();
    c.layout();
    c.repaint();
    repaint();
}

void SettingsView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void SettingsView::resized()
{
    viewport.setBounds (getLocalBounds());
    const auto width = juce::jmax (0, getWidth() - scrollBarThickness);
    content.setSize (width, juce::jmax (layoutHeight, getHeight()));
    // the application card grows when its texts wrap below the buttons
    content.setSize (width, juce::jmax (content.getLayoutHeight(), getHeight()));
}

//==============================================================================
void SettingsView::chooseFolder (bool vst3)
{
    const auto& settings = model.getSettings();
    const FolderRequest request { vst3 ? tr ("VST3 plug-in folder") : tr ("Orlvane Audio folder"),
                                  chooserStartFolder (vst3 ? effectiveVst3Folder (settings) : effectiveOrlvaneFolder (settings)) };

    // a chooser still open is closed: its answer must not arrive after this one
    chooser.reset();

    if (chooserAnswer != nullptr)
    {
        folderChosen (chooserAnswer (request), vst3);
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.startFolder, juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe = juce::Component::SafePointer<SettingsView> (this), vst3] (const juce::FileChooser& chosen)
                          {
                              if (safe != nullptr)
                                  safe->folderChosen (chosen.getResult(), vst3);
                          });
}

void SettingsView::folderChosen (const juce::File& result, bool vst3)
{
    // cancelled
    if (result == juce::File())
        return;

    if (vst3)
        model.chooseVst3Folder (result);
    else
        model.chooseOrlvaneFolder (result);
}
} // namespace dorva::ui
