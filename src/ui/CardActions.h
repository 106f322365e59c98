#pragma once

#include "kit/DorvaButton.h"
#include "model/Dorva.h"

#include <functional>

namespace dorva::ui
{
/** The buttons a product offers, on its card and in its panel alike. */
struct CardActions
{
    juce::String primaryText;
    /** Empty: no secondary button. */
    juce::String secondaryText;
    orlvane::ui::Icon primaryIcon = orlvane::ui::Icon::none;
    orlvane::ui::Icon secondaryIcon = orlvane::ui::Icon::none;
    orlvane::ui::DorvaButton::Kind primaryKind = orlvane::ui::DorvaButton::Kind::primary;
    orlvane::ui::DorvaButton::Kind secondaryKind = orlvane::ui::DorvaButton::Kind::quiet;
    std::function<void()> primaryAction;
    std::function<void()> secondaryAction;
    /** For the primary button's setProgress; -1 shows none. */
    double progress = -1.0;
    bool busy = false;
    bool primaryEnabled = true;
};

/** The actions for the product, from its task in the model and what is installed; each runs one
    model operation (openDetails opens the product's panel). */
CardActions actionsFor (Dorva& model, const Product& product, std::function<void()> openDetails);

/** The same with the product's task given (what findTask gives), for callers that hold it. */
CardActions actionsFor (Dorva& model, const Product& product, const Task* task, std::function<void()> openDetails);

/** A task's downloaded share: 0 while the size is unknown, at most 1. */
double downloadFraction (const Task& task);

/** The product's state in one line; isFailure tells whether it is a failure text. */
juce::String productStatusLine (const Product& product, const Task* task, bool& isFailure);
} // namespace dorva::ui
