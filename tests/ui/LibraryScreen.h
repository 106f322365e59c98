#pragma once

// The page area of the main window as the library tests need it: the Library and Updates pages
// with the product panel over them, wired as the main component wires them (a card opens the
// panel), the panel on a clock the test moves.

#include "ViewHarness.h"

#include "ui/ImageCache.h"
#include "ui/LibraryView.h"
#include "ui/ProductPanel.h"

namespace dorva::ui::test
{
class LibraryScreen : public juce::Component
{
public:
    explicit LibraryScreen (Dorva& model)
        : library (model, LibraryView::Mode::library, [this] (const juce::String& code)
                   { open (code); })
        , updates (model, LibraryView::Mode::updates, [this] (const juce::String& code)
                   { open (code); })
        , panel (
              model,
              [this]
              { ++closedCalls; },
              [this]
              { return clockMs; })
    {
        addAndMakeVisible (library);
        addChildComponent (updates);
        addChildComponent (panel);
    }

    void resized() override
    {
        for (auto* c : { (juce::Component*) &library, (juce::Component*) &updates, (juce::Component*) &panel })
            c->setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff07090c)); }

    /** 0 the Library page, 1 the Updates page; the panel closes, as on navigation. */
    void showPage (int page)
    {
        library.setVisible (page == 0);
        updates.setVisible (page == 1);
        panel.close();
        settle();
    }

    LibraryView& page() { return updates.isVisible() ? updates : library; }

    /** The card of a product on the shown page, scrolled into view; nullptr when not shown. */
    ProductCard* cardOf (const juce::String& code)
    {
        for (auto& card : page().getCards())
        {
            if (card->getProduct().code == code)
            {
                page().getViewport().setViewPosition (0, juce::jmax (0, card->getY() - 10));
                settle (10);
                return card.get();
            }
        }

        return nullptr;
    }

    /** Gives the picture cache a moment to fetch the shown products' pictures (for the gallery;
        a picture that does not come leaves the initials). */
    void waitForPictures()
    {
        waitFor ([this]
                 {
                     for (const auto& card : page().getCards())
                         if (card->getProduct().image.isNotEmpty() && ! ImageCache::instance().get (card->getProduct().image).isValid())
                             return false;
                     return true; },
                 5000);
        settle();
    }

    /** Lets the panel's slide run to its end on the test's clock. */
    void finishSlide()
    {
        clockMs += ProductPanel::slideMs;
        panel.tick();
        settle (10);
    }

    /** Every text looked up again in the current language, as after a change of the setting. */
    void retranslate()
    {
        library.update();
        updates.update();
        panel.changeListenerCallback (nullptr);
    }

    /** The screen as it is now in both languages, without letting the message loop run in
        between (so a state that lasts only a moment is the same state in both pictures). */
    bool saveInBothLanguages (const juce::String& view, const juce::String& state)
    {
        bool saved = true;

        for (const auto* language : { "en", "pl" })
        {
            setLanguage (language);
            retranslate();
            const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
            const auto file = galleryFolder().getChildFile (view + "-" + state + "-" + language + ".png");
            juce::FileOutputStream out (file.getParentDirectory().createDirectory() && file.deleteFile() ? file : juce::File());
            saved = saved && out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
        }

        setLanguage ("en");
        retranslate();
        return saved;
    }

    void open (const juce::String& code)
    {
        opened.add (code);
        panel.show (code);
    }

    LibraryView library, updates;
    ProductPanel panel;
    double clockMs = 1000.0;
    int closedCalls = 0;
    juce::StringArray opened;
};
} // namespace dorva::ui::test
