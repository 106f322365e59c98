#pragma once

#include "kit/Palette.h"
#include "ui/LibraryView.h"
#include "ui/MainComponent.h"

// The yardstick of the broadcast benchmarks (bench/library-broadcast.sh): the main window's
// two library views and nothing else of it.
namespace dorva::bench
{
/** The library views alone where the main window has them, beside an empty sidebar: the Library
    page shown, the Updates page hidden, both listening to the model. Opaque, as the program's
    window, so that the peer paints only what was made invalid. */
struct LibraryViewsAlone : public juce::Component
{
    explicit LibraryViewsAlone (Dorva& model)
        : library (model, ui::LibraryView::Mode::library, [] (const juce::String&) {})
        , updates (model, ui::LibraryView::Mode::updates, [] (const juce::String&) {})
    {
        setOpaque (true);
        addAndMakeVisible (library);
        addChildComponent (updates);
    }

    void resized() override
    {
        library.setBounds (ui::MainComponent::sidebarWidth, 0, getWidth() - ui::MainComponent::sidebarWidth, getHeight());
        updates.setBounds (library.getBounds());
    }

    void paint (juce::Graphics& g) override { g.fillAll (orlvane::ui::Palette::backdrop); }

    ui::LibraryView library, updates;
};
} // namespace dorva::bench
