#include "base/FileReplacement.h"

#include "platform/FileMove.h"

namespace dorva
{
namespace
{
    constexpr int replaceAttempts = 5;
    constexpr int replaceRetryMs = 100;
} // namespace

FileReplacement::FileReplacement (const juce::File& file, const void* data, size_t size)
    : target (file)
{
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return;

    // juce::File::replaceWithData would move a partly written temporary over the target, and
    // deletes the target for empty data
    auto written = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (written->getFile());

        if (! out.openedOk())
            return;

        if (size > 0 && ! out.write (data, size))
            return;

        out.flush();

        if (out.getStatus().failed())
            return;
    }

    if (written->getFile().getSize() != (juce::int64) size)
        return;

    temp = std::move (written);
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::commit()
{
    if (temp == nullptr)
        return false;

    const auto written = std::move (temp);

    // A few tries, as juce's overwriteTargetFileWithTemporary makes, for a target that another
    // program has open for a moment; not with its ReplaceFile, which under Wine leaves a file
    // of its own beside the target at every try that fails.
    for (int attempt = 0; attempt < replaceAttempts; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (replaceRetryMs);

        if (platform::moveFileOver (written->getFile().getFullPathName(), target.getFullPathName()))
            return true;
    }

    return false;
}

bool replaceFileContent (const juce::File& target, const void* data, size_t size)
{
    return FileReplacement (target, data, size).commit();
}

bool replaceFileContent (const juce::File& target, const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return replaceFileContent (target, utf8, std::strlen (utf8));
}
} // namespace dorva
