// Renders the visual kit into PNG sheets for a person to look at: the palette, both fonts at each
// weight, every icon, every control in every state, the look-and-feel's own drawings and the
// artwork. The focused states need a real window, so the controls that show focus live in one.
//
// kit_gallery <output folder>   exit code 0 when every sheet was written

#include "kit/Artwork.h"
#include "kit/CodeEntry.h"
#include "kit/DorvaButton.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/IconButton.h"
#include "kit/Icons.h"
#include "kit/LookAndFeel.h"
#include "kit/Palette.h"
#include "kit/Segmented.h"
#include "kit/Spinner.h"
#include "kit/Switch.h"
#include "kit/TextHelpers.h"
#include "kit/TextInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using namespace orlvane::ui;

constexpr int margin = 32;

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** One PNG: a dark page with a title, drawn into from top to bottom. */
class Sheet
{
public:
    Sheet (const juce::String& sheetName, int width, int height)
        : name (sheetName)
        , image (juce::Image::ARGB, width, height, true)
        , g (image)
    {
        g.fillAll (Palette::window);
        g.setColour (Palette::text);
        g.setFont (displayFont (22.0f, 600));
        g.drawText (upperCase (name), margin, 18, width - 2 * margin, 30, juce::Justification::centredLeft);
    }

    void caption (const juce::String& text, float x, float y, float width = 200.0f, juce::Colour colour = Palette::textTertiary)
    {
        g.setColour (colour);
        g.setFont (font (12.0f, 500));
        g.drawText (text, juce::Rectangle<float> (x, y, width, 16.0f), juce::Justification::centredLeft, true);
    }

    void heading (const juce::String& text, float y, float x = (float) margin)
    {
        g.setColour (Palette::accentLight);
        g.setFont (displayFont (14.0f, 600));
        g.drawText (upperCase (text), juce::Rectangle<float> (x, y, (float) image.getWidth() - x - margin, 20.0f), juce::Justification::centredLeft, false);
    }

    void place (juce::Component& c, int x, int y)
    {
        g.setOpacity (1.0f); // images take the alpha of the current colour
        g.drawImageAt (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), x, y);
    }

    bool save (const juce::File& folder)
    {
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        const auto ok = out.openedOk() && png.writeImageToStream (image, out);
        std::cout << (ok ? "wrote " : "FAILED to write ") << file.getFullPathName() << "\n";
        return ok;
    }

    juce::String name;
    juce::Image image;
    juce::Graphics g;
};

juce::String hex (juce::Colour c) { return "0x" + c.toDisplayString (true).toLowerCase(); }

//==============================================================================
void drawPalette (Sheet& s)
{
    struct Entry
    {
        const char* name;
        juce::Colour colour;
    };

    const Entry entries[] = {
        { "window", Palette::window },
        { "backdrop", Palette::backdrop },
        { "surface", Palette::surface },
        { "raised", Palette::raised },
        { "field", Palette::field },
        { "line", Palette::line },
        { "lineStrong", Palette::lineStrong },
        { "text", Palette::text },
        { "textSecondary", Palette::textSecondary },
        { "textTertiary", Palette::textTertiary },
        { "textMuted", Palette::textMuted },
        { "accent", Palette::accent },
        { "accentLight", Palette::accentLight },
        { "accentDark", Palette::accentDark },
        { "success", Palette::success },
        { "info", Palette::info },
        { "danger", Palette::danger },
        { "warning", Palette::warning },
        { "onAccent", Palette::onAccent },
        { "accentDeep (button)", Palette::accentDeep },
        { "onBadge", Palette::onBadge },
    };

    const int columns = 7, cell = 150;
    int i = 0;

    for (const auto& e : entries)
    {
        const auto x = (float) (margin + (i % columns) * cell);
        const auto y = (float) (70 + (i / columns) * 120);
        const juce::Rectangle<float> swatch (x, y, (float) cell - 14.0f, 64.0f);

        s.g.setColour (e.colour);
        s.g.fillRoundedRectangle (swatch, 8.0f);
        s.g.setColour (Palette::lineStrong);
        s.g.drawRoundedRectangle (swatch.reduced (0.5f), 8.0f, 1.0f);
        s.caption (e.name, x, y + 68.0f, (float) cell - 14.0f, Palette::textSecondary);
        s.caption (hex (e.colour), x, y + 84.0f, (float) cell - 14.0f);
        ++i;
    }
}

//==============================================================================
void drawFonts (Sheet& s)
{
    const auto latin = utf8 ("Orlvane Audio Manager \xe2\x80\x94 Za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84 1.0.0.4");
    const auto cyrillic = utf8 (" \xd0\x96\xd1\x91\xd0\xbb\xd1\x82\xd1\x8b\xd0\xb9 \xd2\x90");

    struct Face
    {
        juce::String label;
        std::function<juce::Font (float)> make;
        bool hasCyrillic;
    };

    const Face faces[] = {
        { "font (h, 500)  Inter Medium", [] (float h)
          { return font (h, 500); },
          true },
        { "font (h, 599)  Inter Medium", [] (float h)
          { return font (h, 599); },
          true },
        { "font (h, 600)  Inter SemiBold", [] (float h)
          { return font (h, 600); },
          true },
        { "font (h, 700)  Inter Bold", [] (float h)
          { return font (h, 700); },
          true },
        { "displayFont (h, 500)  Barlow Semi Condensed Medium", [] (float h)
          { return displayFont (h, 500); },
          false },
        { "displayFont (h, 600)  Barlow Semi Condensed SemiBold", [] (float h)
          { return displayFont (h, 600); },
          false },
        { "juce::Font (h): the default face through the look-and-feel", [] (float h)
          { return juce::Font (h); },
          true },
    };

    auto y = 70.0f;

    for (const auto& face : faces)
    {
        auto* typeface = face.make (14.0f).getTypefacePtr().get();
        s.caption (face.label + "   [" + (typeface != nullptr ? typeface->getName() + " " + typeface->getStyle() : juce::String ("no typeface")) + "]",
                   (float) margin,
                   y,
                   900.0f,
                   Palette::accentLight);
        y += 18.0f;

        for (auto height : { 13.0f, 15.0f, 20.0f, 28.0f })
        {
            s.g.setColour (Palette::text);
            s.g.setFont (face.make (height));
            s.g.drawText (latin + (face.hasCyrillic ? cyrillic : juce::String()),
                          juce::Rectangle<float> ((float) margin, y, 1200.0f, height * 1.3f),
                          juce::Justification::centredLeft,
                          false);
            y += height * 1.35f;
        }

        y += 12.0f;
    }

    s.heading ("upperCase in badges", y);
    y += 26.0f;
    auto x = (float) margin;

    for (const auto* word : { "zażółć", "ready to play", "update", "coming soon", "привет (Barlow has no Cyrillic)", "ÿ ı", "new" })
    {
        const auto text = utf8 (word);
        const auto width = badgeWidth (text);
        drawBadge (s.g, { x, y, width, 22.0f }, text, Palette::accent, true);
        drawBadge (s.g, { x, y + 30.0f, width, 22.0f }, text, Palette::success, false);
        x += width + 12.0f;
    }

    s.caption ("separator(): [" + separator() + "]  joins  Installed" + separator() + "1.2.0" + separator() + "412 MB", (float) margin, y + 64.0f, 600.0f, Palette::textSecondary);
}

//==============================================================================
void drawIcons (Sheet& s)
{
    const int columns = 13, cell = 92;

    for (int id = (int) Icon::first; id <= (int) Icon::last; ++id)
    {
        const auto icon = (Icon) id;
        const auto x = (float) (margin + ((id - 1) % columns) * cell);
        const auto y = (float) (70 + ((id - 1) / columns) * 112);

        s.g.setColour (Palette::surface);
        s.g.fillRoundedRectangle ({ x, y, (float) cell - 10.0f, 76.0f }, 8.0f);
        drawIcon (s.g, icon, { x + 8.0f, y + 8.0f, 36.0f, 36.0f }, Palette::text, 1.7f);
        drawIcon (s.g, icon, { x + 52.0f, y + 10.0f, 20.0f, 20.0f }, Palette::accent, 1.7f);
        drawIcon (s.g, icon, { x + 54.0f, y + 36.0f, 16.0f, 16.0f }, Palette::textSecondary, 1.6f);
        s.caption (juce::String (id) + (orlvane::ui::isFilled (icon) ? " filled" : ""), x + 8.0f, y + 56.0f, 80.0f);
    }

    s.caption ("each cell: 36 px in text, 20 px in accent, 16 px in textSecondary (stroke 1.6); id 0 draws nothing:", (float) margin, 530.0f, 700.0f);
    drawIcon (s.g, Icon::none, { 720.0f, 524.0f, 28.0f, 28.0f }, Palette::danger, 1.7f);
}

//==============================================================================
void drawButtons (Sheet& s)
{
    struct State
    {
        const char* label;
        std::function<void (DorvaButton&)> apply;
    };

    const State states[] = {
        { "normal", [] (DorvaButton&) {} },
        { "hover", [] (DorvaButton& b)
          { b.setState (juce::Button::buttonOver); } },
        { "pressed", [] (DorvaButton& b)
          { b.setState (juce::Button::buttonDown); } },
        { "disabled", [] (DorvaButton& b)
          { b.setEnabled (false); } },
        { "toggled", [] (DorvaButton& b)
          { b.setToggleState (true, juce::dontSendNotification); } },
        { "busy", [] (DorvaButton& b)
          { b.setBusy (true); b.setEnabled (false); } },
        { "progress 0.4", [] (DorvaButton& b)
          { b.setProgress (0.4); b.setEnabled (false); } },
        { "compact", [] (DorvaButton& b)
          { b.compact = true; } },
        { "icon only", [] (DorvaButton& b)
          { b.setButtonText ({}); } },
    };

    struct KindRow
    {
        const char* label;
        DorvaButton::Kind kind;
        const char* text;
        Icon icon;
    };

    const KindRow kinds[] = {
        { "primary", DorvaButton::Kind::primary, "Install", Icon::download },
        { "secondary", DorvaButton::Kind::secondary, "Check for updates", Icon::refresh },
        { "quiet", DorvaButton::Kind::quiet, "Uninstall", Icon::trash },
        { "destructive", DorvaButton::Kind::destructive, "Sign out", Icon::signOut },
        { "link", DorvaButton::Kind::link, "Product page", Icon::openInBrowser },
    };

    const int column = 196, firstColumn = 140;
    int c = 0;

    for (const auto& state : states)
        s.caption (state.label, (float) (firstColumn + c++ * column), 62.0f, 180.0f, Palette::textSecondary);

    auto y = 86;

    for (const auto& row : kinds)
    {
        s.caption (row.label, (float) margin, (float) y + 12.0f, 100.0f, Palette::textSecondary);
        c = 0;

        for (const auto& state : states)
        {
            DorvaButton button (row.text, row.kind, row.icon);
            state.apply (button);
            button.setSize (juce::jmax (44, juce::jmin (column - 16, button.getIdealWidth())), button.compact ? 32 : 40);
            s.place (button, firstColumn + c++ * column, y + (button.compact ? 4 : 0));
        }

        y += 56;
    }

    // text only, no icon: the text is centred
    s.caption ("text, no icon", (float) margin, (float) y + 12.0f, 100.0f, Palette::textSecondary);
    c = 0;

    for (auto kind : { DorvaButton::Kind::primary, DorvaButton::Kind::secondary, DorvaButton::Kind::quiet, DorvaButton::Kind::destructive, DorvaButton::Kind::link })
    {
        DorvaButton button ("Details", kind, Icon::none);
        button.setSize (160, 40);
        s.place (button, firstColumn + c++ * column, y);
    }

    y += 76;
    s.heading ("IconButton", (float) y);
    y += 30;

    const char* iconStates[] = { "normal", "hover", "pressed", "toggled", "disabled", "spinning", "small 28", "large 48" };
    c = 0;

    for (const auto* label : iconStates)
    {
        IconButton button (Icon::refresh, "Refresh");
        const juce::String l (label);
        button.setSize (36, 36);

        if (l == "hover")
            button.setState (juce::Button::buttonOver);
        else if (l == "pressed")
            button.setState (juce::Button::buttonDown);
        else if (l == "toggled")
            button.setToggleState (true, juce::dontSendNotification);
        else if (l == "disabled")
            button.setEnabled (false);
        else if (l == "spinning")
            button.setSpinning (true);
        else if (l == "small 28")
            button.setSize (28, 28);
        else if (l == "large 48")
            button.setSize (48, 48);

        s.caption (l, (float) (firstColumn + c * 110), (float) y, 100.0f, Palette::textSecondary);
        s.place (button, firstColumn + c++ * 110, y + 20);
    }

    y += 86;
    s.caption ("the same with icon 7 (close), as in the product panel:", (float) margin, (float) y, 400.0f);
    IconButton closeButton (Icon::close, "Close");
    closeButton.setSize (36, 36);
    s.place (closeButton, 420, y - 10);
    closeButton.setState (juce::Button::buttonOver);
    s.place (closeButton, 470, y - 10);
}

//==============================================================================
/** The controls that show keyboard focus, in a real window. */
class FocusBoard : public juce::Component
{
public:
    FocusBoard()
    {
        // takes the focus itself when the unfocused states are drawn
        setWantsKeyboardFocus (true);

        for (auto* c : std::initializer_list<juce::Component*> { &input, &inputFocused, &inputDisabled, &inputReadOnly, &withText, &codeEmpty, &codeFocusedEmpty, &codePartial, &codeFull, &codeFullFocused })
            addAndMakeVisible (c);

        for (auto* c : keyboardFocused())
            addAndMakeVisible (c);

        withText.setText ("you@example.com");
        inputDisabled.setEnabled (false);
        inputReadOnly.setText ("read-only and focused: plain outline");
        inputReadOnly.setReadOnly (true);
        codePartial.editor.setText ("274");
        codeFull.editor.setText ("274019");
        codeFullFocused.editor.setText ("274019");

        auto y = 10;
        for (auto* c : { &input, &inputFocused, &inputDisabled, &inputReadOnly, &withText })
        {
            c->setBounds (10, y, 360, 48);
            y += 58;
        }

        y = 10;
        for (auto* c : { &codeEmpty, &codeFocusedEmpty, &codePartial, &codeFull, &codeFullFocused })
        {
            c->setBounds (400, y, 380, 60);
            y += 70;
        }

        for (auto* b : { &primary, &secondary, &quiet, &destructive, &link })
            b->setSize (100, 40);
        iconButton.setSize (36, 36);
        switchOff.setSize (44, 28);
        switchOn.setSize (44, 28);
        language.setSize (300, 36);

        // one row below the rest, each reached with Tab from the one before it
        auto x = 10;
        for (auto* c : keyboardFocused())
        {
            auto* button = dynamic_cast<DorvaButton*> (c);
            c->setBounds (x, 380, button != nullptr ? button->getIdealWidth() : c->getWidth(), c->getHeight());
            x += c->getWidth() + 10;
        }

        switchOn.setToggleState (true, juce::dontSendNotification);
        language.options = { "Automatic", "English", "Polski" };
        language.selected = 1;

        setSize (1400, 430);
    }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::window); }

    std::vector<juce::Component*> keyboardFocused() { return { &primary, &secondary, &quiet, &destructive, &link, &iconButton, &switchOff, &switchOn, &language }; }

    DorvaButton primary { "Install", DorvaButton::Kind::primary, Icon::download }, secondary { "Check for updates", DorvaButton::Kind::secondary, Icon::refresh },
        quiet { "Uninstall", DorvaButton::Kind::quiet, Icon::trash }, destructive { "Sign out", DorvaButton::Kind::destructive, Icon::signOut },
        link { "Product page", DorvaButton::Kind::link, Icon::openInBrowser };
    IconButton iconButton { Icon::refresh, "Refresh" };
    Switch switchOff, switchOn;
    Segmented language;

    TextInput input { "E-mail address" }, inputFocused { "E-mail address" }, inputDisabled { "Disabled" },
        inputReadOnly { "" }, withText { "E-mail address" };
    CodeEntry codeEmpty, codeFocusedEmpty, codePartial, codeFull, codeFullFocused;
};

/** Gives the component the focus, then reports whether it really has it. */
bool focus (juce::Component& c)
{
    c.grabKeyboardFocus();
    return c.hasKeyboardFocus (true);
}

/** Gives the component the focus as Tab from the control before it would, which shows its ring. */
bool focusByTab (juce::Component& c)
{
    auto* previous = juce::KeyboardFocusTraverser().getPreviousComponent (&c);

    if (previous == nullptr)
        return false;

    previous->grabKeyboardFocus();
    previous->moveKeyboardFocusToSibling (true);
    return c.hasKeyboardFocus (false);
}

bool drawKeyboardFocus (Sheet& s, FocusBoard& board)
{
    auto focusedEverywhere = true;
    s.heading ("Reached with Tab: the focus ring (a click or the program's focus shows none)", 62.0f);

    struct FocusCase
    {
        const char* label;
        juce::Component* control;
    };

    auto x = margin;

    for (const auto& c : { FocusCase { "primary", &board.primary },
                           FocusCase { "secondary", &board.secondary },
                           FocusCase { "quiet", &board.quiet },
                           FocusCase { "destructive", &board.destructive },
                           FocusCase { "link", &board.link },
                           FocusCase { "IconButton", &board.iconButton },
                           FocusCase { "Switch off", &board.switchOff },
                           FocusCase { "Switch on", &board.switchOn },
                           FocusCase { "Segmented", &board.language } })
    {
        const auto width = juce::jmax (c.control->getWidth(), 90);

        board.grabKeyboardFocus();
        s.caption ("not focused", (float) x, 92.0f, (float) width, Palette::textTertiary);
        s.place (*c.control, x, 112);

        const auto focused = focusByTab (*c.control);
        focusedEverywhere = focused && focusedEverywhere;
        s.caption (juce::String (c.label) + (focused ? "" : "  [NO FOCUS]"), (float) x, 172.0f, (float) width, Palette::textSecondary);
        s.place (*c.control, x, 192);

        x += width + 24;
    }

    board.grabKeyboardFocus();
    return focusedEverywhere;
}

bool drawInputs (Sheet& s, FocusBoard& board)
{
    auto focusedEverywhere = true;
    s.heading ("TextInput", 62.0f);

    struct InputCase
    {
        const char* label;
        TextInput* input;
        bool focused;
    };

    auto y = 90;

    for (const auto& c : { InputCase { "placeholder", &board.input, false },
                           InputCase { "with text", &board.withText, false },
                           InputCase { "focused (accent ring)", &board.inputFocused, true },
                           InputCase { "disabled", &board.inputDisabled, false },
                           InputCase { "read-only, focused", &board.inputReadOnly, true } })
    {
        if (c.focused)
            focusedEverywhere = focus (*c.input) && focusedEverywhere;
        else
            board.grabKeyboardFocus();

        s.caption (juce::String (c.label) + (c.focused && ! c.input->hasKeyboardFocus (true) ? "  [NO FOCUS]" : ""), (float) margin, (float) y + 16.0f, 165.0f, Palette::textSecondary);
        s.place (*c.input, 200, y);
        y += 58;
    }

    y = 90;
    s.heading ("CodeEntry", 62.0f, 600.0f);

    struct CodeCase
    {
        const char* label;
        CodeEntry* entry;
        bool focused;
    };

    for (const auto& c : { CodeCase { "empty", &board.codeEmpty, false },
                           CodeCase { "empty, focused (caret)", &board.codeFocusedEmpty, true },
                           CodeCase { "three digits, focused", &board.codePartial, true },
                           CodeCase { "six digits", &board.codeFull, false },
                           CodeCase { "six digits, focused", &board.codeFullFocused, true } })
    {
        if (c.focused)
        {
            focusedEverywhere = focus (c.entry->editor) && focusedEverywhere;

            // the caret blinks with the clock: draw it in its visible half
            while ((juce::Time::getMillisecondCounter() / 530) % 2 != 0)
                juce::Thread::sleep (5);
        }
        else
            board.grabKeyboardFocus();

        s.caption (juce::String (c.label) + (c.focused && ! c.entry->editor.hasKeyboardFocus (false) ? "  [NO FOCUS]" : ""), 600.0f, (float) y + 22.0f, 178.0f, Palette::textSecondary);
        s.place (*c.entry, 780, y);
        y += 72;
    }

    board.grabKeyboardFocus();

    y = 470;
    s.heading ("Switch", (float) y);
    y += 30;
    auto x = margin;

    for (const auto* label : { "off", "off, hover", "on", "on, hover", "disabled off", "disabled on" })
    {
        Switch toggle;
        const juce::String l (label);
        toggle.setSize (44, 28);
        toggle.setToggleState (l.startsWith ("on") || l.endsWith (" on"), juce::dontSendNotification);
        if (l.contains ("hover"))
            toggle.setState (juce::Button::buttonOver);
        if (l.startsWith ("disabled"))
            toggle.setEnabled (false);

        s.caption (l, (float) x, (float) y, 100.0f, Palette::textSecondary);
        s.place (toggle, x, y + 20);
        x += 120;
    }

    s.heading ("Spinner", (float) y - 30.0f, 800.0f);
    Spinner spinner;
    spinner.setSize (28, 28);
    s.caption ("28 x 28", 800.0f, (float) y, 100.0f, Palette::textSecondary);
    s.place (spinner, 800, y + 20);
    spinner.setSize (44, 44);
    s.caption ("44 x 44", 880.0f, (float) y, 100.0f, Palette::textSecondary);
    s.place (spinner, 880, y + 18);

    y += 80;
    s.heading ("Segmented", (float) y);
    y += 30;

    struct SegmentCase
    {
        const char* label;
        int selected;
        bool enabled;
        bool withOptions;
    };

    auto column = 0;

    for (const auto& c : { SegmentCase { "first selected", 0, true, true }, SegmentCase { "middle selected", 1, true, true }, SegmentCase { "last selected", 2, true, true }, SegmentCase { "disabled", 1, false, true }, SegmentCase { "no options: track only", 0, true, false } })
    {
        Segmented control;
        control.setSize (300, 36);
        if (c.withOptions)
            control.options = { "Automatic", "English", "Polski" };
        control.selected = c.selected;
        control.setEnabled (c.enabled);

        const auto cx = margin + (column % 3) * 330;
        const auto cy = y + (column / 3) * 70;
        s.caption (c.label, (float) cx, (float) cy, 300.0f, Palette::textSecondary);
        s.place (control, cx, cy + 20);
        ++column;
    }

    return focusedEverywhere;
}

//==============================================================================
void drawLookAndFeel (Sheet& s, LookAndFeel& lookAndFeel)
{
    auto& g = s.g;
    s.heading ("Scroll bars (thumb only): normal, under the mouse, pressed", 62.0f);

    juce::ScrollBar vertical (true), horizontal (false);
    auto x = margin;

    for (int state = 0; state < 3; ++state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (x, 90);
        g.setColour (Palette::surface);
        g.fillRect (0, 0, 10, 160);
        lookAndFeel.drawScrollbar (g, vertical, 0, 0, 10, 160, true, 30, 70, state == 1, state == 2);
        g.setColour (Palette::surface);
        g.fillRect (30, 0, 160, 10);
        lookAndFeel.drawScrollbar (g, horizontal, 30, 0, 160, 10, false, 60, 80, state == 1, state == 2);
        x += 230;
    }

    s.heading ("Popup menu", 280.0f);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (margin, 310);
        g.reduceClipRegion (0, 0, 280, 200); // a menu window's own size
        lookAndFeel.drawPopupMenuBackground (g, 280, 200);
        const auto item = [&] (int y, int height, const char* text, bool separator, bool active, bool highlighted, bool ticked)
        {
            lookAndFeel.drawPopupMenuItem (g, { 1, y, 278, height }, separator, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
        };
        item (5, 30, "Open Orlvane Audio Manager", false, true, false, false);
        item (35, 30, "Check for updates", false, true, true, false);
        item (65, 30, "Start with the system", false, true, false, true);
        item (95, 30, "Not available now", false, false, false, false);
        item (125, 11, "", true, true, false, false);
        item (136, 30, "Quit Orlvane Audio Manager and a long tail that is cut", false, true, false, false);
        item (166, 30, "Highlighted and inactive", false, false, true, false);
    }
    s.caption ("normal / highlighted / ticked / inactive / separator / ellipsis / inactive under the mouse", (float) margin, 515.0f, 600.0f);

    s.heading ("Tooltips", 280.0f, 360.0f);
    {
        auto tipY = 310;
        for (const auto* tip : { "Refresh", "Orlvane Audio Manager keeps your plug-ins and applications up to date. This long tip wraps at 420 pixels so that it never runs across the screen." })
        {
            const auto box = lookAndFeel.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1920, 1080 });
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (360, tipY);
            lookAndFeel.drawTooltip (g, tip, box.getWidth(), box.getHeight());
            tipY += box.getHeight() + 16;
        }
    }

    s.heading ("Slider: enabled, disabled", 560.0f);
    for (int i = 0; i < 2; ++i)
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (i == 0 ? 0.62 : 0.35, juce::dontSendNotification);
        slider.setEnabled (i == 0);
        slider.setSize (300, 28);
        s.place (slider, margin + i * 340, 590);
    }

    s.heading ("Panels, glows and badges", 650.0f);
    drawPanel (g, { (float) margin, 680.0f, 280.0f, 140.0f }, 16.0f, false);
    s.caption ("drawPanel (corner 16)", (float) margin + 20.0f, 700.0f);
    drawPanel (g, { (float) margin + 300.0f, 680.0f, 280.0f, 140.0f }, 16.0f, true);
    s.caption ("drawPanel, highlighted", (float) margin + 320.0f, 700.0f);
    drawGlow (g, { 760.0f, 750.0f }, 90.0f, Palette::accent, 0.35f);
    drawGlow (g, { 960.0f, 750.0f }, 70.0f, Palette::success, 0.3f);
    s.caption ("drawGlow accent 0.35 / success 0.3", 700.0f, 840.0f, 300.0f);

    x = margin;
    for (const auto& badge : { std::pair<const char*, juce::Colour> { "update", Palette::accent }, { "installed", Palette::success }, { "app", Palette::info }, { "error", Palette::danger }, { "beta", Palette::warning }, { "plug-in", Palette::textSecondary } })
    {
        const auto w = badgeWidth (badge.first);
        drawBadge (g, { (float) x, 870.0f, w, 22.0f }, badge.first, badge.second, true);
        drawBadge (g, { (float) x, 900.0f, w, 22.0f }, badge.first, badge.second, false);
        x += (int) w + 14;
    }

    s.heading ("drawImageFitted: contain / cover, opacity 1 and 0.5", 940.0f);
    const auto icon = appIconImage();
    const auto logo = logoImage();
    x = margin;
    for (const auto& c : { std::pair<bool, float> { false, 1.0f }, { true, 1.0f }, { false, 0.5f }, { true, 0.5f } })
    {
        const juce::Rectangle<float> area ((float) x, 970.0f, 220.0f, 100.0f);
        g.setColour (Palette::lineStrong);
        g.drawRect (area.expanded (1.0f), 1.0f);
        drawImageFitted (g, logo, area, c.first, c.second);
        x += 250;
    }
    drawImageFitted (g, icon, { (float) x, 970.0f, 100.0f, 100.0f }, false, 1.0f);
}

//==============================================================================
void drawArtwork (Sheet& s)
{
    const auto logo = logoImage();
    const auto icon = appIconImage();
    s.g.drawImageAt (logo, margin, 70);
    s.caption ("logoImage() " + juce::String (logo.getWidth()) + " x " + juce::String (logo.getHeight()) + " on window", (float) margin, 445.0f, 500.0f);

    drawPanel (s.g, { (float) margin, 480.0f, 560.0f, 560.0f }, 16.0f, false);
    s.g.setOpacity (1.0f);
    s.g.drawImageAt (icon, margin + 24, 504);
    s.caption ("appIconImage() " + juce::String (icon.getWidth()) + " x " + juce::String (icon.getHeight()), (float) margin + 24.0f, 1020.0f, 400.0f);

    auto x = 640;
    for (auto size : { 256, 128, 64, 32, 16 })
    {
        drawImageFitted (s.g, icon, { (float) x, 500.0f, (float) size, (float) size }, false, 1.0f);
        s.caption (juce::String (size), (float) x, 760.0f, 60.0f);
        x += size + 24;
    }

    // the sign-in brand panel and the sidebar show the logo scaled down
    drawImageFitted (s.g, logo, { 640.0f, 800.0f, 240.0f, 50.0f }, false, 1.0f);
    drawImageFitted (s.g, logo, { 640.0f, 870.0f, 150.0f, 31.0f }, false, 1.0f);
    s.caption ("logo fitted into 240 x 50 and 150 x 31", 640.0f, 910.0f, 400.0f);
}

//==============================================================================
class Gallery : private juce::Timer
{
public:
    explicit Gallery (const juce::File& folder)
        : output (folder)
    {
    }

    void start()
    {
        // natively the sheets are drawn without a window (so without focus): a preview only
#if JUCE_WINDOWS
        board.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        board.setTopLeftPosition (40, 40);
        board.setVisible (true);
        board.toFront (true);
#endif
        startTimer (500);
    }

    int result = 1;

private:
    void timerCallback() override
    {
        stopTimer();
        result = render() ? 0 : 1;
        if (board.isOnDesktop())
            board.removeFromDesktop();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    bool render()
    {
        if (! output.createDirectory())
        {
            std::cout << "cannot create " << output.getFullPathName() << "\n";
            return false;
        }

        auto ok = true;
        {
            Sheet s ("palette", 1100, 440);
            drawPalette (s);
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("fonts", 1300, 1280);
            drawFonts (s);
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("icons", 1260, 570);
            drawIcons (s);
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("buttons", 1930, 620);
            drawButtons (s);
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("inputs", 1200, 780);
            const auto focused = drawInputs (s, board);
            std::cout << "keyboard focus for the focused states: " << (focused ? "yes" : "NOT OBTAINED") << "\n";
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("keyboard-focus", 1700, 260);
            const auto focused = drawKeyboardFocus (s, board);
            std::cout << "keyboard focus for the Tab states: " << (focused ? "yes" : "NOT OBTAINED") << "\n";
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("lookandfeel", 1300, 1100);
            drawLookAndFeel (s, lookAndFeel());
            ok = s.save (output) && ok;
        }
        {
            Sheet s ("artwork", 1850, 1060);
            drawArtwork (s);
            ok = s.save (output) && ok;
        }

        for (auto weight : { 500, 600, 700 })
            std::cout << "font weight " << weight << ": " << font (14.0f, weight).getTypefacePtr()->getName() << " / " << font (14.0f, weight).getTypefacePtr()->getStyle() << "\n";
        for (auto weight : { 500, 600 })
            std::cout << "displayFont weight " << weight << ": " << displayFont (14.0f, weight).getTypefacePtr()->getName() << " / " << displayFont (14.0f, weight).getTypefacePtr()->getStyle() << "\n";

        return ok;
    }

    static LookAndFeel& lookAndFeel() { return dynamic_cast<LookAndFeel&> (juce::LookAndFeel::getDefaultLookAndFeel()); }

    juce::File output;
    FocusBoard board;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    orlvane::ui::LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    const auto folder = argc > 1 ? juce::File (juce::String::fromUTF8 (argv[1]))
                                 : juce::File::getCurrentWorkingDirectory().getChildFile ("gallery");
    int result = 1;
    {
        Gallery gallery (folder);
        gallery.start();
        juce::MessageManager::getInstance()->runDispatchLoop();
        result = gallery.result;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
