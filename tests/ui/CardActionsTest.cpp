// Which buttons a product offers and its status line, one row per case, each from a real Task
// and Product record. Both presets.

#include "ui/CardActions.h"
#include "ui/ProductArtwork.h"

#include "kit/DorvaButton.h"
#include "l10n/Formatting.h"

#include <gtest/gtest.h>

namespace dorva::ui
{
namespace
{
    using Kind = orlvane::ui::DorvaButton::Kind;
    using orlvane::ui::Icon;

    Dorva::Options offline()
    {
        Dorva::Options o;
        o.apiBaseAddress = "https://localhost:9/api/dorva/v1";
        return o;
    }

    Product product (const char* type = "plugin")
    {
        Product p;
        p.code = "aurora-reverb";
        p.name = "Aurora Reverb";
        p.type = type;
        p.url = "https://localhost/products/aurora-reverb";
        p.release = ProductRelease { "2.1.0", "2026-01-01", true, {}, "AuroraReverb-2.1.0-Setup.exe", {}, 3 * 1024 * 1024 };
        return p;
    }

    Product installed (Product p, const char* version, const juce::String& appPath = {})
    {
        InstalledProduct record;
        record.product = p.code;
        record.version = version;
        record.valid = true;
        if (appPath.isNotEmpty())
            record.components.set ("app", appPath);
        p.installed = record;
        return p;
    }

    Product withStatus (Product p, const char* status, bool withUrl = true)
    {
        p.status = status;
        if (! withUrl)
            p.url.clear();
        return p;
    }

    Product withoutRelease (Product p)
    {
        p.release.reset();
        return p;
    }

    Task task (TaskState state, juce::int64 downloaded = 0, juce::int64 size = 0, bool uninstall = false)
    {
        Task t;
        t.productCode = "aurora-reverb";
        t.state = state;
        t.downloaded = downloaded;
        t.size = size;
        t.uninstall = uninstall;
        t.message = "The download was interrupted. Check the internet connection and try again.";
        return t;
    }

    // an existing file, as an installed app's program must be
    juce::String existingProgram() { return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(); }
} // namespace

TEST (CardActions, OneRowPerCase)
{
    struct Case
    {
        const char* what;
        Product product;
        std::optional<Task> task;
        const char* primary;
        Icon icon;
        Kind kind;
        bool enabled, busy, hasAction;
        double progress;
        const char* secondary;
    };

    std::vector<Case> cases {
        { "preparing", product(), task (TaskState::preparing, 1, 4), "Preparing", Icon::none, Kind::secondary, false, true, false, 0.25, "Cancel" },
        { "downloading", product(), task (TaskState::downloading, 2, 3), "67 %", Icon::none, Kind::secondary, false, false, false, 2.0 / 3.0, "Cancel" },
        { "downloading, size unknown", product(), task (TaskState::downloading, 500, 0), "0 %", Icon::none, Kind::secondary, false, false, false, 0.0, "Cancel" },
        { "downloading, more than the size", product(), task (TaskState::downloading, 9, 3), "100 %", Icon::none, Kind::secondary, false, false, false, 1.0, "Cancel" },
        { "checking", product(), task (TaskState::checking), "Checking", Icon::none, Kind::secondary, false, true, false, -1.0, "" },
        { "waiting", product(), task (TaskState::waiting), "Waiting", Icon::none, Kind::secondary, false, true, false, -1.0, "Cancel" },
        { "installing", product(), task (TaskState::installing), "Installing", Icon::none, Kind::secondary, false, true, false, -1.0, "" },
        { "uninstalling", installed (product(), "2.1.0"), task (TaskState::uninstalling, 0, 0, true), "Removing", Icon::none, Kind::secondary, false, true, false, -1.0, "" },
        { "failed", product(), task (TaskState::failed), "Try again", Icon::refresh, Kind::secondary, true, false, true, -1.0, "Details" },
        { "coming soon", withStatus (product(), "coming-soon"), std::nullopt, "Product page", Icon::openInBrowser, Kind::secondary, true, false, true, -1.0, "" },
        { "coming soon, no page", withStatus (product(), "coming-soon", false), std::nullopt, "Product page", Icon::openInBrowser, Kind::secondary, false, false, true, -1.0, "" },
        { "not for this system", withoutRelease (product()), std::nullopt, "Details", Icon::none, Kind::secondary, true, false, true, -1.0, "" },
        { "not installed", product(), std::nullopt, "Install", Icon::download, Kind::primary, true, false, true, -1.0, "Details" },
        { "an update", installed (product(), "2.0.0"), std::nullopt, "Update", Icon::download, Kind::primary, true, false, true, -1.0, "Details" },
        { "an app whose program is gone", installed (product ("app"), "2.1.0", "C:\\nowhere\\gone.exe"), std::nullopt, "Ready to play", Icon::installed, Kind::quiet, true, false, true, -1.0, "Details" },
        { "a plug-in with the app component", installed (product(), "2.1.0", existingProgram()), std::nullopt, "Ready to play", Icon::installed, Kind::quiet, true, false, true, -1.0, "Details" },
        { "up to date", installed (product(), "2.1.0"), std::nullopt, "Ready to play", Icon::installed, Kind::quiet, true, false, true, -1.0, "Details" },
    };

#if JUCE_WINDOWS
    // installed component paths are Windows paths
    cases.push_back ({ "an app", installed (product ("app"), "2.1.0", existingProgram()), std::nullopt, "Open", Icon::play, Kind::secondary, true, false, true, -1.0, "Details" });
#endif

    Dorva model (offline());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto a = actionsFor (model, c.product, c.task ? &*c.task : nullptr, [] {});
        EXPECT_EQ (a.primaryText, c.primary);
        EXPECT_EQ (a.primaryIcon, c.icon);
        EXPECT_EQ (a.primaryKind, c.kind);
        EXPECT_EQ (a.primaryEnabled, c.enabled);
        EXPECT_EQ (a.busy, c.busy);
        EXPECT_EQ (a.primaryAction != nullptr, c.hasAction);
        EXPECT_NEAR (a.progress, c.progress, 1e-9);
        EXPECT_EQ (a.secondaryText, c.secondary);
        EXPECT_EQ (a.secondaryIcon, Icon::none);
        EXPECT_EQ (a.secondaryKind, Kind::quiet);
        EXPECT_EQ (a.secondaryAction != nullptr, juce::String (c.secondary).isNotEmpty());
    }
}

TEST (CardActions, DetailsAndTheNotRunningPrimaryOpenThePanel)
{
    Dorva model (offline());
    int opened = 0;
    const auto count = [&opened]
    { ++opened; };

    actionsFor (model, product(), nullptr, count).secondaryAction();
    actionsFor (model, installed (product(), "2.1.0"), nullptr, count).primaryAction();
    actionsFor (model, withoutRelease (product()), nullptr, count).primaryAction();
    EXPECT_EQ (opened, 3);
}

TEST (ProductStatusLine, OneRowPerCase)
{
    struct Case
    {
        const char* what;
        Product product;
        std::optional<Task> task;
        juce::String text;
        bool failure;
    };

    const Case cases[] = {
        { "preparing", product(), task (TaskState::preparing), "Preparing the download...", false },
        { "downloading", product(), task (TaskState::downloading, 1024 * 1024, 3 * 1024 * 1024), "Downloading " + formatSize (1024 * 1024) + " of " + formatSize (3 * 1024 * 1024), false },
        { "checking", product(), task (TaskState::checking), "Checking the download...", false },
        { "waiting to uninstall", installed (product(), "2.1.0"), task (TaskState::waiting, 0, 0, true), "Waiting to uninstall...", false },
        { "waiting", product(), task (TaskState::waiting), "Waiting for the other downloads...", false },
        { "installing", product(), task (TaskState::installing), "Installing... Confirm the administrator question if Windows asks.", false },
        { "uninstalling", installed (product(), "2.1.0"), task (TaskState::uninstalling, 0, 0, true), "Uninstalling...", false },
        { "failed", product(), task (TaskState::failed), "The download was interrupted. Check the internet connection and try again.", true },
        { "coming soon", withStatus (product(), "coming-soon"), std::nullopt, "Coming soon to Orlvane Audio Manager", false },
        { "not for this system", withoutRelease (product()), std::nullopt, "Not available for this system yet", false },
        { "not installed", product(), std::nullopt, juce::String::fromUTF8 ("Version 2.1.0 \xc2\xb7 ") + formatSize (3 * 1024 * 1024), false },
        { "an update", installed (product(), "2.0.0"), std::nullopt, juce::String::fromUTF8 ("Installed 2.0.0 \xc2\xb7 update 2.1.0 available"), false },
        { "up to date", installed (product(), "2.1.0"), std::nullopt, "Installed 2.1.0", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bool failure = ! c.failure;
        EXPECT_EQ (productStatusLine (c.product, c.task ? &*c.task : nullptr, failure), c.text);
        EXPECT_EQ (failure, c.failure);
    }
}
TEST (ProductArtwork, InitialsAreTheFirstLettersOfUpToTwoParts)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Aurora Reverb", "AR" },
        { "Vela", "V" },
        { "loom-studio pro", "LS" },
        { "  Tidal -- Delay  3 ", "TD" },
        { "\xc5\x82"
          "ad \xc3\xb3"
          "d",
          "\xc5\x81\xc3\x93" },
        { "", "" },
    };

    for (const auto& [name, initials] : cases)
        EXPECT_EQ (productInitials (juce::String::fromUTF8 (name)), juce::String::fromUTF8 (initials)) << name;
}
} // namespace dorva::ui
