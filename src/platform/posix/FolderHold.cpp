#include "platform/FolderHold.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorva::platform
{
namespace
{
    // A stand-in: an open descriptor does not keep a folder from being renamed here.
    class PosixHeldFolder final : public HeldFolder
    {
    public:
        PosixHeldFolder (int descriptor, juce::String final, juce::String id)
            : fd (descriptor)
            , finalText (std::move (final))
            , identityText (std::move (id))
        {
        }

        ~PosixHeldFolder() override { close (fd); }

        juce::String finalPath() const override { return finalText; }
        juce::String identity() const override { return identityText; }

    private:
        int fd;
        juce::String finalText, identityText;
    };
} // namespace

std::unique_ptr<HeldFolder> holdFolder (const juce::String& path)
{
    if (path.isEmpty())
        return nullptr;

    const auto fd = open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
        return nullptr;

    struct stat info;
    char* resolved = realpath (path.toRawUTF8(), nullptr);

    if (fstat (fd, &info) != 0 || ! S_ISDIR (info.st_mode) || resolved == nullptr)
    {
        std::free (resolved);
        close (fd);
        return nullptr;
    }

    const auto final = juce::String::fromUTF8 (resolved);
    std::free (resolved);
    return std::make_unique<PosixHeldFolder> (fd, final, juce::String ((juce::int64) info.st_dev) + "-" + juce::String ((juce::int64) info.st_ino));
}
} // namespace dorva::platform
