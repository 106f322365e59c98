// Holds a file open the way a running program holds its own files (no sharing of writes or
// deletion), so that an uninstaller cannot remove it:
//   FileHolder.exe PATH SECONDS
// ends after SECONDS, or as soon as PATH.release exists.

#include <windows.h>

#include <cwchar>
#include <string>

int wmain (int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;

    const std::wstring path = argv[1];
    const auto seconds = std::wcstol (argv[2], nullptr, 10);
    const auto held = CreateFileW (path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (held == INVALID_HANDLE_VALUE)
        return 1;

    const auto release = path + L".release";

    for (long waited = 0; waited < seconds * 10 && GetFileAttributesW (release.c_str()) == INVALID_FILE_ATTRIBUTES; ++waited)
        Sleep (100);

    CloseHandle (held);
    DeleteFileW (release.c_str());
    return 0;
}
