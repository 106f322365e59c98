#pragma once

#include <juce_core/juce_core.h>

namespace dorva::platform
{
/** Copies exactly expectedSize bytes of an existing file into a new one, in blocks of at most
    1 MiB. The source is opened as it is, without following a reparse point, and shared for
    reading only, so nobody can change it during the copy; it must be neither a folder nor a
    reparse point and have exactly the expected size. The destination must not exist yet (it is
    created with no sharing). The account given by its security identifier (the signed-in user)
    must be allowed to read the source, judged on the open file itself, so that the copy never
    tells that account anything about a file it could not read. A copy that fails leaves no
    destination behind. */
bool copyExactFile (const juce::String& source, juce::int64 expectedSize, const juce::String& destination, const juce::String& readerSid);
} // namespace dorva::platform
