#pragma once

#include "base/InstalledProduct.h"
#include "base/Product.h"

#include <juce_core/juce_core.h>

// What the views and the pipeline alike ask of a product and its installed record: pure
// queries, no registry and no scan.
namespace dorva
{
/** A path in its normalised form: forward slashes become backslashes, doubled separators
    collapse (a leading network-path pair stays), "." pieces go, ".." pieces take away the piece
    before them but never the drive or the root, and a trailing separator is dropped (except the
    one of a drive's root). */
juce::String normalisedFilePath (const juce::String& path);

/** Whether a Windows path lies below one of the roots (at any depth, never the root itself),
    comparing normalised path components without ASCII case. Empty roots are skipped. */
bool liesInsideRoots (const juce::String& path, const juce::StringArray& roots);

/** The normalised path of the "vst3" component, or empty. */
juce::String vst3Path (const InstalledProduct& record);

/** The normalised path of the "app" component, else of the "standalone" one, whichever first
    names a file that exists; empty when neither does. */
juce::String standalonePath (const InstalledProduct& record);

/** Whether the product's release is an update over what is installed: a newer version, or a new
    build (a version of more than three pieces) of the installed version whose installer differs
    from the one this program installed. A product known only from a manifest counts as having
    no installed version. */
bool hasUpdate (const Product& product);

/** Whether two scans found the same records, field by field. */
bool sameInstalledProducts (const InstalledProducts& a, const InstalledProducts& b);
} // namespace dorva
