#include "SetupSupport.h"

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace orlvane::sample
{
std::wstring widen (const std::string& utf8)
{
    if (utf8.empty())
        return {};

    const auto length = MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), nullptr, 0);
    std::wstring result ((size_t) std::max (length, 0), L'\0');

    if (length > 0)
        MultiByteToWideChar (CP_UTF8, 0, utf8.data(), (int) utf8.size(), result.data(), length);

    return result;
}

std::string narrow (const std::wstring& text)
{
    if (text.empty())
        return {};

    const auto length = WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
    std::string result ((size_t) std::max (length, 0), '\0');

    if (length > 0)
        WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), result.data(), length, nullptr, nullptr);

    return result;
}

std::wstring lowerCase (std::wstring text)
{
    // the system's own case mapping, as file names are compared
    if (! text.empty())
        CharLowerBuffW (text.data(), (DWORD) text.size());

    return text;
}

bool equalsIgnoringCase (const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && lowerCase (a) == lowerCase (b);
}

bool startsWithIgnoringCase (const std::wstring& text, const std::wstring& start)
{
    return text.size() >= start.size() && equalsIgnoringCase (text.substr (0, start.size()), start);
}

//==============================================================================
Switches parseCommandLine()
{
    int count = 0;
    std::vector<std::wstring> arguments;

    if (auto** list = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            arguments.emplace_back (list[i]);

        LocalFree (list);
    }

    return parseArguments (arguments);
}

Switches parseArguments (const std::vector<std::wstring>& arguments)
{
    Switches s;

    const std::pair<const wchar_t*, bool Switches::*> flags[] = {
        { L"/VERYSILENT", &Switches::verySilent },
        { L"/SILENT", &Switches::silent },
        { L"/SUPPRESSMSGBOXES", &Switches::suppressMessageBoxes },
        { L"/NORESTART", &Switches::noRestart },
        { L"/CLOSEAPPLICATIONS", &Switches::closeApplications },
        { L"/NOCLOSEAPPLICATIONS", &Switches::noCloseApplications },
        { L"/RESTARTAPPLICATIONS", &Switches::restartApplications },
        { L"/NORESTARTAPPLICATIONS", &Switches::noRestartApplications },
        { L"/FROMMANAGER", &Switches::fromManager },
        { L"/WORKER", &Switches::worker },
    };

    const std::pair<const wchar_t*, std::wstring Switches::*> folders[] = {
        { L"/ORLVANEDIR=", &Switches::orlvaneDir },
        { L"/VST3DIR=", &Switches::vst3Dir },
        { L"/DIR=", &Switches::dir },
    };

    for (const auto& raw : arguments)
    {
        auto argument = raw;

        // "/NAME=value" arrives without its quotes; a value quoted from after "=" too
        if (const auto equals = argument.find (L'='); equals != std::wstring::npos)
        {
            auto value = argument.substr (equals + 1);

            if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
                argument = argument.substr (0, equals + 1) + value.substr (1, value.size() - 2);
        }

        bool known = false;

        for (const auto& [name, member] : flags)
        {
            if (equalsIgnoringCase (argument, name))
            {
                s.*member = true;
                known = true;
            }
        }

        // the "suppress starting page" switch of this installer family: there is no such page here
        if (equalsIgnoringCase (argument, L"/SP-"))
            known = true;

        if (equalsIgnoringCase (argument, L"/LOG"))
        {
            s.log = std::wstring();
            known = true;
        }
        else if (startsWithIgnoringCase (argument, L"/LOG="))
        {
            s.log = argument.substr (5);
            known = true;
        }

        for (const auto& [name, member] : folders)
        {
            const std::wstring prefix (name);

            if (! startsWithIgnoringCase (argument, prefix))
                continue;

            known = true;
            const auto value = argument.substr (prefix.size());

            if (value.empty())
                continue;

            s.*member = absoluteFolder (value);

            if ((s.*member).empty() && s.error.empty())
                s.error = L"not an absolute folder: " + raw;
        }

        if (! known && s.error.empty())
            s.error = L"unknown argument: " + raw;
    }

    return s;
}

//==============================================================================
Log::~Log()
{
    close();
}

void Log::open (const std::wstring& path)
{
    close();

    if (path.empty())
        return;

    file = CreateFileW (path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Log::line (const std::wstring& text)
{
    if (file == INVALID_HANDLE_VALUE)
        return;

    SYSTEMTIME t {};
    GetLocalTime (&t);
    wchar_t stamp[40] {};
    swprintf (stamp, 40, L"%04u-%02u-%02u %02u:%02u:%02u.%03u   ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);

    const auto bytes = narrow (stamp + text + L"\r\n");
    DWORD written = 0;
    WriteFile (file, bytes.data(), (DWORD) bytes.size(), &written, nullptr);
}

void logEnvironment (Log& log)
{
    for (const auto* name : { L"TEMP", L"TMP", L"PATH" })
    {
        std::vector<wchar_t> value (32768, 0);
        const auto length = GetEnvironmentVariableW (name, value.data(), (DWORD) value.size());

        if (length == 0 || length >= value.size())
            log.line (L"Environment " + std::wstring (name) + L" is not set");
        else
            log.line (L"Environment " + std::wstring (name) + L"=" + std::wstring (value.data(), length));
    }

    std::wstring names;

    if (auto* block = GetEnvironmentStringsW())
    {
        for (auto* entry = block; *entry != 0; entry += wcslen (entry) + 1)
        {
            const std::wstring text (entry);
            const auto equals = text.find (L'=', 1);
            names += L" " + text.substr (0, equals);
        }

        FreeEnvironmentStringsW (block);
    }

    log.line (L"Environment names:" + names);
}

void Log::close()
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle (file);

    file = INVALID_HANDLE_VALUE;
}

//==============================================================================
std::wstring ownExecutablePath()
{
    std::wstring buffer (32768, L'\0');
    const auto length = GetModuleFileNameW (nullptr, buffer.data(), (DWORD) buffer.size());
    buffer.resize (length < buffer.size() ? length : 0);
    return buffer;
}

std::wstring fileNameOf (const std::wstring& path)
{
    const auto slash = path.find_last_of (L"\\/");
    return slash == std::wstring::npos ? path : path.substr (slash + 1);
}

std::wstring parentOf (const std::wstring& path)
{
    const auto slash = path.find_last_of (L"\\/");

    if (slash == std::wstring::npos)
        return {};

    // the parent of "C:\x" is the root "C:\"
    if (slash == 2 && path.size() > 1 && path[1] == L':')
        return path.substr (0, 3);

    return path.substr (0, slash);
}

std::wstring join (const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty() || folder.back() == L'\\')
        return folder + name;

    return folder + L"\\" + name;
}

std::wstring absoluteFolder (const std::wstring& text)
{
    const bool drivePath = text.size() >= 3 && std::iswalpha (text[0]) && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/');
    const bool networkPath = text.size() >= 3 && (text[0] == L'\\' || text[0] == L'/') && (text[1] == L'\\' || text[1] == L'/');

    if (! drivePath && ! networkPath)
        return {};

    std::wstring buffer (32768, L'\0');
    const auto length = GetFullPathNameW (text.c_str(), (DWORD) buffer.size(), buffer.data(), nullptr);

    if (length == 0 || length >= buffer.size())
        return {};

    buffer.resize (length);

    while (buffer.size() > 3 && buffer.back() == L'\\')
        buffer.pop_back();

    return buffer;
}

std::wstring knownFolder (const GUID& id)
{
    PWSTR path = nullptr;
    std::wstring result;

    if (SUCCEEDED (SHGetKnownFolderPath (id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        result = path;

    CoTaskMemFree (path);

    while (result.size() > 3 && result.back() == L'\\')
        result.pop_back();

    return result;
}

std::wstring programFilesFolder()
{
    return knownFolder (FOLDERID_ProgramFiles);
}

std::wstring tempFolder()
{
    wchar_t buffer[MAX_PATH + 2] {};
    std::wstring result (buffer, GetTempPathW (MAX_PATH + 1, buffer));

    while (result.size() > 3 && result.back() == L'\\')
        result.pop_back();

    return result;
}

std::wstring systemFolder()
{
    wchar_t buffer[MAX_PATH + 1] {};
    return std::wstring (buffer, GetSystemDirectoryW (buffer, MAX_PATH));
}

std::wstring defaultVendorFolder()
{
    wchar_t drive[8] {};
    const auto length = GetEnvironmentVariableW (L"SystemDrive", drive, 8);
    std::wstring root (L"C:");

    if (length == 2 && std::iswalpha (drive[0]) && drive[1] == L':')
        root = drive;

    return root + L"\\Orlvane Audio";
}

std::wstring defaultVst3Folder()
{
    return join (join (programFilesFolder(), L"Common Files"), L"VST3");
}

bool fileExists (const std::wstring& path)
{
    const auto attributes = GetFileAttributesW (path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists (const std::wstring& path)
{
    const auto attributes = GetFileAttributesW (path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool createFolders (const std::wstring& path, std::vector<std::wstring>& created)
{
    if (path.empty())
        return false;

    if (folderExists (path))
        return true;

    const auto parent = parentOf (path);

    if (parent.empty() || parent == path || ! createFolders (parent, created))
        return false;

    if (CreateDirectoryW (path.c_str(), nullptr))
    {
        created.push_back (path);
        return true;
    }

    return GetLastError() == ERROR_ALREADY_EXISTS && folderExists (path);
}

namespace
{
    std::wstring temporaryBeside (const std::wstring& path)
    {
        return path + L".setup-" + decimal (GetCurrentProcessId()) + L".tmp";
    }

    bool moveOver (const std::wstring& temporary, const std::wstring& target)
    {
        if (MoveFileExW (temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;

        DeleteFileW (temporary.c_str());
        return false;
    }
} // namespace

bool writeFileReplacing (const std::wstring& path, const std::string& bytes)
{
    const auto temporary = temporaryBeside (path);
    auto file = CreateFileW (temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return false;

    DWORD written = 0;
    const bool ok = WriteFile (file, bytes.data(), (DWORD) bytes.size(), &written, nullptr) && written == bytes.size();
    CloseHandle (file);

    if (! ok)
    {
        DeleteFileW (temporary.c_str());
        return false;
    }

    return moveOver (temporary, path);
}

bool copyFileReplacing (const std::wstring& source, const std::wstring& target)
{
    const auto temporary = temporaryBeside (target);

    if (! CopyFileW (source.c_str(), temporary.c_str(), FALSE))
        return false;

    SetFileAttributesW (temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    return moveOver (temporary, target);
}

std::optional<std::string> readWholeFile (const std::wstring& path, std::size_t limit)
{
    auto file = CreateFileW (path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;

    LARGE_INTEGER size {};
    std::optional<std::string> result;

    if (GetFileSizeEx (file, &size) && size.QuadPart >= 0 && (std::uint64_t) size.QuadPart <= limit)
    {
        std::string bytes ((size_t) size.QuadPart, '\0');
        DWORD read = 0;

        if (bytes.empty() || (ReadFile (file, bytes.data(), (DWORD) bytes.size(), &read, nullptr) && read == bytes.size()))
            result = std::move (bytes);
    }

    CloseHandle (file);
    return result;
}

bool deleteFileIfPresent (const std::wstring& path)
{
    if (GetFileAttributesW (path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;

    SetFileAttributesW (path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW (path.c_str()) || GetFileAttributesW (path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool removeFolderIfEmpty (const std::wstring& path)
{
    if (! folderExists (path))
        return true;

    return RemoveDirectoryW (path.c_str()) != 0;
}

//==============================================================================
bool writeRegistryString (HKEY root, const std::wstring& keyPath, const std::wstring& valueName, const std::wstring& value)
{
    HKEY key = nullptr;

    if (RegCreateKeyExW (root, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;

    const auto bytes = (DWORD) ((value.size() + 1) * sizeof (wchar_t));
    const bool ok = RegSetValueExW (key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*> (value.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey (key);
    return ok;
}

std::optional<std::wstring> readRegistryString (HKEY root, const std::wstring& keyPath, const std::wstring& valueName)
{
    HKEY key = nullptr;

    if (RegOpenKeyExW (root, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return std::nullopt;

    std::optional<std::wstring> result;
    DWORD type = 0, bytes = 0;

    if (RegQueryValueExW (key, valueName.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ && bytes <= 1048576)
    {
        std::wstring text (bytes / sizeof (wchar_t) + 1, L'\0');

        if (RegQueryValueExW (key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*> (text.data()), &bytes) == ERROR_SUCCESS && type == REG_SZ)
        {
            text.resize (bytes / sizeof (wchar_t));

            while (! text.empty() && text.back() == L'\0')
                text.pop_back();

            result = text;
        }
    }

    RegCloseKey (key);
    return result;
}

bool deleteRegistryKey (HKEY root, const std::wstring& keyPath)
{
    const auto status = RegDeleteKeyExW (root, keyPath.c_str(), KEY_WOW64_64KEY, 0);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

void deleteRegistryKeyIfEmpty (HKEY root, const std::wstring& keyPath)
{
    HKEY key = nullptr;

    if (RegOpenKeyExW (root, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return;

    DWORD subkeys = 1, values = 1;
    const bool empty = RegQueryInfoKeyW (key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS
                       && subkeys == 0 && values == 0;
    RegCloseKey (key);

    if (empty)
        deleteRegistryKey (root, keyPath);
}

//==============================================================================
std::wstring jsonString (const std::wstring& text)
{
    std::wstring result (L"\"");

    for (const auto c : text)
    {
        switch (c)
        {
            case L'"':
                result += L"\\\"";
                break;
            case L'\\':
                result += L"\\\\";
                break;
            case L'\n':
                result += L"\\n";
                break;
            case L'\r':
                result += L"\\r";
                break;
            case L'\t':
                result += L"\\t";
                break;
            default:
                if (c < 0x20)
                {
                    wchar_t escaped[8] {};
                    swprintf (escaped, 8, L"\\u%04x", (unsigned) c);
                    result += escaped;
                }
                else
                {
                    result += c;
                }
        }
    }

    return result + L"\"";
}

std::wstring utcTimestamp()
{
    SYSTEMTIME t {};
    GetSystemTime (&t);
    wchar_t text[32] {};
    swprintf (text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::wstring decimal (std::int64_t value)
{
    return std::to_wstring (value);
}

void tellUser (const Switches& switches, const std::wstring& title, const std::wstring& text, bool isError)
{
    if (switches.showMessages())
        MessageBoxW (nullptr, text.c_str(), title.c_str(), MB_OK | MB_SETFOREGROUND | (isError ? MB_ICONERROR : MB_ICONINFORMATION));
}

bool askUser (const Switches& switches, const std::wstring& title, const std::wstring& question)
{
    if (! switches.showMessages())
        return true;

    return MessageBoxW (nullptr, question.c_str(), title.c_str(), MB_YESNO | MB_SETFOREGROUND | MB_ICONQUESTION) == IDYES;
}

bool claimSingleInstance (const std::wstring& name)
{
    // the handle is kept until the process ends
    const auto mutex = CreateMutexW (nullptr, FALSE, name.c_str());
    const auto error = GetLastError();

    if (mutex == nullptr)
        return error != ERROR_ACCESS_DENIED; // held by another account's process

    return error != ERROR_ALREADY_EXISTS;
}

bool deleteAtReboot (const std::wstring& path)
{
    return MoveFileExW (path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}
} // namespace orlvane::sample
