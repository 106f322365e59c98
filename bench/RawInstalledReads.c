/* The reads of an installed-products scan and nothing else, straight through Win32: every
   subkey of the receipts key of both hives and its "receipt" value, and every "*.json" file of
   the manifest folders. The yardstick of bench/InstalledScanBench.cpp under Wine. */

#include "RawInstalledReads.h"

#include <windows.h>

#include <stdlib.h>
#include <wchar.h>

static const wchar_t* receiptsKey = L"Software\\Orlvane Audio\\Installed";

/* Returns the number of receipts read. */
static int readHive (HKEY hive, BYTE* buffer, DWORD bufferBytes)
{
    HKEY key, product;
    wchar_t name[128];
    DWORD index, length, size;
    int count = 0;

    if (RegOpenKeyExW (hive, receiptsKey, 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return 0;

    for (index = 0; index < 1024; ++index)
    {
        LSTATUS status;
        length = sizeof (name) / sizeof (name[0]);
        status = RegEnumKeyExW (key, index, name, &length, NULL, NULL, NULL, NULL);

        if (status == ERROR_NO_MORE_ITEMS)
            break;

        if (status != ERROR_SUCCESS || RegOpenKeyExW (key, name, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &product) != ERROR_SUCCESS)
            continue;

        size = bufferBytes;

        if (RegQueryValueExW (product, L"receipt", NULL, NULL, buffer, &size) == ERROR_SUCCESS)
            ++count;

        RegCloseKey (product);
    }

    RegCloseKey (key);
    return count;
}

/* Returns the number of files read. */
static int readFolder (const wchar_t* folder, BYTE* buffer, DWORD bufferBytes)
{
    wchar_t pattern[MAX_PATH], path[MAX_PATH];
    WIN32_FIND_DATAW found;
    HANDLE search, file;
    DWORD got;
    int count = 0;

    swprintf (pattern, MAX_PATH, L"%ls\\*.json", folder);
    search = FindFirstFileW (pattern, &found);

    if (search == INVALID_HANDLE_VALUE)
        return 0;

    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;

        swprintf (path, MAX_PATH, L"%ls\\%ls", folder, found.cFileName);
        file = CreateFileW (path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);

        if (file == INVALID_HANDLE_VALUE)
            continue;

        if (ReadFile (file, buffer, bufferBytes, &got, NULL))
            ++count;

        CloseHandle (file);
    } while (FindNextFileW (search, &found));

    FindClose (search);
    return count;
}

int rawInstalledReads (const wchar_t* commonFolder, const wchar_t* userFolder)
{
    /* the largest receipt and manifest the scan accepts */
    const DWORD bufferBytes = 262144;
    BYTE* buffer = (BYTE*) malloc (bufferBytes);
    int count;

    if (buffer == NULL)
        return -1;

    count = readHive (HKEY_LOCAL_MACHINE, buffer, bufferBytes) + readHive (HKEY_CURRENT_USER, buffer, bufferBytes)
            + readFolder (commonFolder, buffer, 65536) + readFolder (userFolder, buffer, 65536);
    free (buffer);
    return count;
}
