#pragma once

#include <juce_core/juce_core.h>

namespace dorva
{
/** The user's settings (settings.json); a missing file or member gives these defaults. */
struct Settings
{
    /** "auto" (follow the system), "en" or "pl". */
    juce::String language { "auto" };
    bool launchAtLogin = true;
    bool keepInstallers = false;

    /** Empty or relative: the default folder. */
    juce::String orlvaneFolder;
    juce::String vst3Folder;

    juce::String lastEmail;
    bool welcomed = false;

    bool operator== (const Settings& other) const;
    bool operator!= (const Settings& other) const { return ! operator== (other); }
};

/** settings.json in the data folder. */
juce::File settingsFile();

/** The settings of a settings.json text: defaults for anything that is not a JSON object, for
    each missing member, and "auto" for a language other than exactly "auto", "en" or "pl". */
Settings parseSettings (const juce::String& jsonText);

/** The settings.json text: the members in a fixed order over several lines, CR LF line ends. */
juce::String settingsJson (const Settings& settings);

/** Reads settings.json; never fails (a missing or damaged file gives the defaults). */
Settings loadSettings();

/** Replaces settings.json (creating the data folder), then records the effective folders in
    locations.json whatever that gave. True when settings.json was written. */
bool saveSettings (const Settings& settings);
} // namespace dorva
