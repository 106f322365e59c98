#include "ui/CardActions.h"

#include "base/ProductQueries.h"
#include "kit/DorvaButton.h"
#include "l10n/Formatting.h"
#include "l10n/Translations.h"

namespace dorva::ui
{
using Kind = orlvane::ui::DorvaButton::Kind;
using orlvane::ui::Icon;

namespace
{
    CardActions running (const juce::String& text, bool busy, double progress)
    {
        CardActions a;
        a.primaryText = text;
        a.primaryKind = Kind::secondary;
        a.primaryEnabled = false;
        a.busy = busy;
        a.progress = progress;
        return a;
    }

    CardActions offering (const juce::String& text, Icon icon, Kind kind, std::function<void()> action)
    {
        CardActions a;
        a.primaryText = text;
        a.primaryIcon = icon;
        a.primaryKind = kind;
        a.primaryAction = std::move (action);
        return a;
    }

    void withSecondary (CardActions& a, const juce::String& text, std::function<void()> action)
    {
        a.secondaryText = text;
        a.secondaryKind = Kind::quiet;
        a.secondaryAction = std::move (action);
    }
} // namespace

double downloadFraction (const Task& task)
{
    return task.size <= 0 ? 0.0 : juce::jlimit (0.0, 1.0, (double) task.downloaded / (double) task.size);
}

CardActions actionsFor (Dorva& model, const Product& product, std::function<void()> openDetails)
{
    return actionsFor (model, product, model.findTask (product.code), std::move (openDetails));
}

CardActions actionsFor (Dorva& model, const Product& product, const Task* task, std::function<void()> openDetails)
{
    const auto code = product.code;
    const auto cancel = [&model, code]
    { model.cancel (code); };
    const auto install = [&model, code]
    { model.install (code); };

    if (task != nullptr)
    {
        CardActions a;

        switch (task->state)
        {
            case TaskState::preparing:
                a = running (tr ("Preparing"), true, downloadFraction (*task));
                withSecondary (a, tr ("Cancel"), cancel);
                return a;
            case TaskState::downloading:
                a = running (juce::String (juce::roundToInt (downloadFraction (*task) * 100.0)) + " %", false, downloadFraction (*task));
                withSecondary (a, tr ("Cancel"), cancel);
                return a;
            case TaskState::checking:
                return running (tr ("Checking"), true, -1.0);
            case TaskState::waiting:
                a = running (tr ("Waiting"), true, -1.0);
                withSecondary (a, tr ("Cancel"), cancel);
                return a;
            case TaskState::installing:
                return running (tr ("Installing"), true, -1.0);
            case TaskState::uninstalling:
                return running (tr ("Removing"), true, -1.0);
            case TaskState::failed:
                a = offering (tr ("Try again"), Icon::refresh, Kind::secondary, [&model, code, uninstall = task->uninstall]
                              {
                                  // the failed task goes first, or the new start would find it
                                  model.cancel (code);
                                  if (uninstall)
                                      model.uninstall (code);
                                  else
                                      model.install (code); });
                withSecondary (a, tr ("Details"), openDetails);
                return a;
        }
    }

    if (isComingSoon (product))
    {
        auto a = offering (tr ("Product page"), Icon::openInBrowser, Kind::secondary, [&model, code]
                           { model.openProductPage (code); });
        a.primaryEnabled = product.url.isNotEmpty();
        return a;
    }

    if (! product.installed.has_value())
    {
        if (! product.release.has_value())
            return offering (tr ("Details"), Icon::none, Kind::secondary, openDetails);

        auto a = offering (tr ("Install"), Icon::download, Kind::primary, install);
        withSecondary (a, tr ("Details"), openDetails);
        return a;
    }

    CardActions a;

    if (hasUpdate (product))
        a = offering (tr ("Update"), Icon::download, Kind::primary, install);
    else if (isApp (product) && standalonePath (*product.installed).isNotEmpty())
        a = offering (tr ("Open"), Icon::play, Kind::secondary, [&model, code]
                      { model.openApp (code); });
    else
        a = offering (tr ("Ready to play"), Icon::installed, Kind::quiet, openDetails);

    withSecondary (a, tr ("Details"), openDetails);
    return a;
}

juce::String productStatusLine (const Product& product, const Task* task, bool& isFailure)
{
    isFailure = false;

    if (task != nullptr)
    {
        switch (task->state)
        {
            case TaskState::preparing:
                return tr ("Preparing the download...");
            case TaskState::downloading:
                return trFormat ("Downloading {0} of {1}", { formatSize (task->downloaded), formatSize (task->size) });
            case TaskState::checking:
                return tr ("Checking the download...");
            case TaskState::waiting:
                return task->uninstall ? tr ("Waiting to uninstall...") : tr ("Waiting for the other downloads...");
            case TaskState::installing:
                return tr ("Installing... Confirm the administrator question if Windows asks.");
            case TaskState::uninstalling:
                return tr ("Uninstalling...");
            case TaskState::failed:
                isFailure = true;
                return task->message;
        }
    }

    if (isComingSoon (product))
        return tr ("Coming soon to Orlvane Audio Manager");

    if (! product.installed.has_value())
    {
        if (! product.release.has_value())
            return tr ("Not available for this system yet");

        return trFormat ("Version {0} · {1}", { product.release->version, formatSize (product.release->fileSize) });
    }

    if (hasUpdate (product))
        return trFormat ("Installed {0} · update {1} available", { product.installed->version, product.release->version });

    return trFormat ("Installed {0}", { product.installed->version });
}
} // namespace dorva::ui
