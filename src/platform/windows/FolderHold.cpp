#include "platform/FolderHold.h"

#include <windows.h>

#include <vector>

namespace dorva::platform
{
namespace
{
    class WindowsHeldFolder final : public HeldFolder
    {
    public:
        WindowsHeldFolder (HANDLE h, juce::String final, juce::String id)
            : handle (h)
            , finalText (std::move (final))
            , identityText (std::move (id))
        {
        }

        ~WindowsHeldFolder() override { CloseHandle (handle); }

        juce::String finalPath() const override { return finalText; }
        juce::String identity() const override { return identityText; }

    private:
        HANDLE handle;
        juce::String finalText, identityText;
    };
} // namespace

std::unique_ptr<HeldFolder> holdFolder (const juce::String& path)
{
    if (path.isEmpty())
        return nullptr;

    // sharing write but not delete: installers still make and move files in it (a move into a
    // folder opens it for writing), but nobody renames or removes it, or puts a link in its place
    const auto handle = CreateFileW (path.toWideCharPointer(),
                                     FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr,
                                     OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;

    BY_HANDLE_FILE_INFORMATION info {};
    constexpr DWORD bufferChars = 1024;
    std::vector<wchar_t> buffer (bufferChars, 0);
    const auto length = GetFinalPathNameByHandleW (handle, buffer.data(), bufferChars, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);

    if (! GetFileInformationByHandle (handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || length == 0 || length >= bufferChars)
    {
        CloseHandle (handle);
        return nullptr;
    }

    // NTFS's 64-bit index carries a sequence number, so a later folder never gets an earlier one's
    const auto identity = juce::String::toHexString ((juce::int64) info.dwVolumeSerialNumber) + "-"
                          + juce::String::toHexString ((juce::int64) (((juce::uint64) info.nFileIndexHigh << 32) | info.nFileIndexLow));

    return std::make_unique<WindowsHeldFolder> (handle, juce::String (buffer.data(), (size_t) length), identity);
}
} // namespace dorva::platform
