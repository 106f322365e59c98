#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace dorva
{
/** Where a record of an installed product was read. */
enum class InstalledSource
{
    machineReceipt = 1,
    userReceipt = 2,
    manifest = 3
};

/** One product as the installed-product scan found it on this computer. */
struct InstalledProduct
{
    InstalledSource source = InstalledSource::machineReceipt;
    juce::String product;
    juce::String name;
    juce::String version;
    juce::String installedAt;

    /** Installed files by kind ("vst3", "app", "standalone"): kinds compare without case and
        setting a kind that is present replaces its path. */
    juce::StringPairArray components { true };

    /** Full path of the uninstaller; only machine receipts give one. */
    juce::String uninstaller;
    bool valid = false;
};

/** The installed products by code, in ascending code order. */
using InstalledProducts = std::map<juce::String, InstalledProduct>;

/** The SHA-256 text of the installer this program last installed, by product code. */
using InstalledHashes = std::map<juce::String, juce::String>;
} // namespace dorva
