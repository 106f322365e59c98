#include "app/DorvaTray.h"

#include "base/ProgramConstants.h"
#include "kit/Artwork.h"
#include "l10n/Translations.h"
#include "model/Dorva.h"

DorvaTray::DorvaTray (dorva::Dorva& m, dorva::QuitRequest q)
    : model (m)
    , quit (std::move (q))
{
    const auto image = iconImage();
    setIconImage (image, image);
    setIconTooltip (dorva::applicationName);
}

DorvaTray::~DorvaTray() = default;

juce::Image DorvaTray::iconImage()
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (orlvane::ui::appIconImage(), 0, 0, 64, 64, juce::RectanglePlacement::centred);
    return image;
}

juce::PopupMenu DorvaTray::menu()
{
    juce::PopupMenu menu;
    menu.addItem (openItem, dorva::tr ("Open Orlvane Audio Manager"));
    menu.addItem (checkForUpdatesItem, dorva::tr ("Check for updates"));
    menu.addSeparator();
    menu.addItem (quitItem, dorva::tr ("Quit Orlvane Audio Manager"));
    return menu;
}

void DorvaTray::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
    {
        open();
        return;
    }

    // without this, a menu of a background program stays open when the user clicks elsewhere
    juce::Process::makeForegroundProcess();

    menu().showMenuAsync (juce::PopupMenu::Options(),
                          [safe = juce::Component::SafePointer<DorvaTray> (this)] (int id)
                          {
                              if (safe != nullptr)
                                  safe->menuItemChosen (id);
                          });
}

void DorvaTray::menuItemChosen (int id)
{
    switch (id)
    {
        case openItem:
            open();
            break;
        case checkForUpdatesItem:
            model.refresh();
            open();
            break;
        case quitItem:
            if (quit)
                quit();
            break;
        default:
            break;
    }
}

void DorvaTray::open()
{
    if (onOpen)
        onOpen();
}
