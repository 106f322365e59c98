#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace dorva
{
/** Replaces a file as a whole: the bytes go to a temporary file next to it, which is then moved
    over the target, so a reader never sees half a file. Any failure (including a short write)
    leaves the previous file untouched and no temporary file behind. The parent folder must
    exist. */
bool replaceFileContent (const juce::File& target, const void* data, size_t size);

/** The same with the UTF-8 bytes of a text, without byte-order mark. */
bool replaceFileContent (const juce::File& target, const juce::String& text);

/** replaceFileContent in two steps, so that the writing can be done ahead on another thread and
    only the move waits for the decision: the bytes go to the temporary file at once, and
    commit() moves it over the target. One never committed leaves nothing behind. */
class FileReplacement
{
public:
    FileReplacement (const juce::File& target, const void* data, size_t size);
    ~FileReplacement();

    /** Moves the written bytes over the target; false (the target untouched) when they could
        not all be written or moved. Once. */
    bool commit();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;

    FileReplacement (const FileReplacement&) = delete;
    FileReplacement& operator= (const FileReplacement&) = delete;
};
} // namespace dorva
