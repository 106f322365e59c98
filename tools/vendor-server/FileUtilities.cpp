#include "FileUtilities.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#ifdef _WIN32
    #include <windows.h>
    #include <direct.h>
    #include <io.h>
#else
    #include <unistd.h>
#endif

namespace orlvane::vendor
{
namespace
{
#ifdef _WIN32
    // binary, and not inherited by the installers' or tests' child processes
    constexpr int createFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY | O_NOINHERIT;
    constexpr int appendFlags = O_WRONLY | O_CREAT | O_APPEND | O_BINARY | O_NOINHERIT;

    int openFile (const std::string& path, int flags, mode_t) { return ::_open (path.c_str(), flags, _S_IREAD | _S_IWRITE); }
    bool flushFile (int fd) { return ::_commit (fd) == 0; }
    int makeFolder (const std::string& path, mode_t) { return ::_mkdir (path.c_str()); }

    // rename() of the C runtime refuses an existing target
    bool replaceFile (const std::string& from, const std::string& to)
    {
        if (::MoveFileExA (from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;

        errno = EACCES;
        return false;
    }

    bool isPathRoot (const std::string& path) { return path.size() <= 3 && path.size() >= 2 && path[1] == ':'; }
#else
    constexpr int createFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    constexpr int appendFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;

    int openFile (const std::string& path, int flags, mode_t mode) { return ::open (path.c_str(), flags, mode); }
    bool flushFile (int fd) { return ::fsync (fd) == 0; }
    int makeFolder (const std::string& path, mode_t mode) { return ::mkdir (path.c_str(), mode); }
    bool replaceFile (const std::string& from, const std::string& to) { return ::rename (from.c_str(), to.c_str()) == 0; }
    bool isPathRoot (const std::string&) { return false; }
#endif

    bool writeAll (int fd, const std::string& content)
    {
        std::size_t written = 0;

        while (written < content.size())
        {
            const auto n = ::write (fd, content.data() + written, content.size() - written);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                return false;

            written += (std::size_t) n;
        }

        return true;
    }

    constexpr std::size_t blockBytes = 1 << 20;

    /** Reads up to a block; false on a read error. */
    bool readBlock (std::ifstream& in, std::string& block)
    {
        block.resize (blockBytes);
        in.read (block.data(), (std::streamsize) block.size());
        block.resize ((std::size_t) in.gcount());
        return ! in.bad();
    }
} // namespace

std::optional<std::string> readWholeFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
        return std::nullopt;

    std::stringstream text;
    text << in.rdbuf();

    if (in.bad())
        return std::nullopt;

    return text.str();
}

std::string writeFileAtomically (const std::string& path, const std::string& content, mode_t mode)
{
    const auto temp = path + ".tmp";
    const int fd = openFile (temp, createFlags, mode);

    if (fd < 0)
        return "cannot create " + temp + ": " + std::strerror (errno);

    bool ok = writeAll (fd, content);
    ok = flushFile (fd) && ok;
    ok = ::close (fd) == 0 && ok;

    if (! ok || ! replaceFile (temp, path))
    {
        const auto why = std::string (std::strerror (errno));
        ::unlink (temp.c_str());
        return "cannot write " + path + ": " + why;
    }

    return {};
}

std::string copyFileAtomically (const std::string& from, const std::string& to, mode_t mode)
{
    std::ifstream in (from, std::ios::binary);

    if (! in)
        return "cannot read " + from;

    const auto temp = to + ".tmp";
    const int fd = openFile (temp, createFlags, mode);

    if (fd < 0)
        return "cannot create " + temp + ": " + std::strerror (errno);

    bool ok = true;
    std::string block;

    while (ok && in && ! in.eof())
        ok = readBlock (in, block) && writeAll (fd, block);

    ok = flushFile (fd) && ok;
    ok = ::close (fd) == 0 && ok;

    if (! ok || ! replaceFile (temp, to))
    {
        ::unlink (temp.c_str());
        return "cannot copy " + from + " to " + to;
    }

    return {};
}

bool sameFileContent (const std::string& a, const std::string& b)
{
    struct stat x
    {
    }, y {};

    if (::stat (a.c_str(), &x) != 0 || ::stat (b.c_str(), &y) != 0 || x.st_size != y.st_size)
        return false;

    std::ifstream first (a, std::ios::binary), second (b, std::ios::binary);
    std::string p, q;

    if (! first || ! second)
        return false;

    for (;;)
    {
        if (! readBlock (first, p) || ! readBlock (second, q) || p != q)
            return false;

        // the sizes are equal, so both end in the same block
        if (p.size() < blockBytes)
            return true;
    }
}

std::string appendToFile (const std::string& path, const std::string& content, mode_t mode)
{
    const int fd = openFile (path, appendFlags, mode);

    if (fd < 0)
        return "cannot open " + path + ": " + std::strerror (errno);

    bool ok = writeAll (fd, content);
    ok = ::close (fd) == 0 && ok;
    return ok ? std::string() : "cannot append to " + path;
}

std::string makeFolders (const std::string& path, mode_t mode)
{
    if (path.empty() || isPathRoot (path) || isFolder (path))
        return {};

    const auto slash = path.find_last_of ("/\\");

    if (slash != std::string::npos && slash > 0)
        if (auto error = makeFolders (path.substr (0, slash), mode); ! error.empty())
            return error;

    if (makeFolder (path, mode) != 0 && errno != EEXIST)
        return "cannot make the folder " + path + ": " + std::strerror (errno);

    return {};
}

bool fileExists (const std::string& path)
{
    struct stat info
    {
    };
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}

bool isFolder (const std::string& path)
{
    struct stat info
    {
    };
    return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}
} // namespace orlvane::vendor
