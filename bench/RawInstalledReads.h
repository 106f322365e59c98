#pragma once

#include <wchar.h>

#ifdef __cplusplus
extern "C"
{
#endif

    /** Reads every receipt of both hives (the first 1024 subkeys of each) and every "*.json" file
    of the two manifest folders, without looking at what they hold. Returns how many it read. */
    int rawInstalledReads (const wchar_t* commonFolder, const wchar_t* userFolder);

#ifdef __cplusplus
}
#endif
