#include "platform/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace dorva::platform
{
namespace
{
    struct Descriptor
    {
        explicit Descriptor (int d)
            : fd (d)
        {
        }
        ~Descriptor() { close(); }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

        void close()
        {
            if (fd >= 0)
                ::close (fd);

            fd = -1;
        }

        int fd;
    };

    bool copyBytes (int from, int to, juce::int64 count)
    {
        std::vector<char> block (1048576);

        while (count > 0)
        {
            const auto wanted = (size_t) juce::jmin<juce::int64> (count, (juce::int64) block.size());
            const auto got = ::read (from, block.data(), wanted);

            if (got <= 0 || ::write (to, block.data(), (size_t) got) != got)
                return false;

            count -= got;
        }

        return true;
    }

    /** The stand-in judges by the file's mode bits alone (the reader is a user number), so that
        a superuser's copy is judged as its reader would be. */
    bool readerMayRead (const struct stat& info, const juce::String& readerSid)
    {
        if (readerSid.isEmpty() || ! readerSid.containsOnly ("0123456789"))
            return false;

        if ((juce::int64) info.st_uid == readerSid.getLargeIntValue())
            return (info.st_mode & S_IRUSR) != 0;

        return (info.st_mode & S_IROTH) != 0;
    }
} // namespace

// The same rules with a symbolic link in place of a reparse point. Unix has no sharing modes,
// so the source is not locked against writers here.
bool copyExactFile (const juce::String& source, juce::int64 expectedSize, const juce::String& destination, const juce::String& readerSid)
{
    if (expectedSize <= 0 || source.isEmpty() || destination.isEmpty())
        return false;

    Descriptor from (::open (source.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;

    if (from.fd < 0 || fstat (from.fd, &info) != 0 || ! readerMayRead (info, readerSid) || ! S_ISREG (info.st_mode)
        || (juce::int64) info.st_size != expectedSize)
        return false;

    Descriptor to (::open (destination.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));

    if (to.fd < 0)
        return false;

    if (copyBytes (from.fd, to.fd, expectedSize))
        return true;

    to.close();
    ::unlink (destination.toRawUTF8());
    return false;
}
} // namespace dorva::platform
