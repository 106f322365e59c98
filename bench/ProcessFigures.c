/* The memory, handle and thread figures of the calling process, straight from Win32, for
   bench/MemoryCyclesBench.cpp. */

#include "ProcessFigures.h"

#include "HeapBlocks.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

static unsigned long threadsOf (DWORD process)
{
    HANDLE snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    unsigned long count = 0;

    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;

    entry.dwSize = sizeof (entry);

    if (Thread32First (snapshot, &entry))
    {
        do
        {
            if (entry.th32OwnerProcessID == process)
                ++count;
            entry.dwSize = sizeof (entry);
        } while (Thread32Next (snapshot, &entry));
    }

    CloseHandle (snapshot);
    return count;
}

/* The busy blocks of every heap of the process: the bytes handed out and not freed. */
static void addBlock (const void* address, unsigned long long size, void* context)
{
    struct ProcessFigures* figures = (struct ProcessFigures*) context;
    (void) address;
    figures->heapBytes += size;
    ++figures->heapBlocks;
}

struct BlockList
{
    const void** addresses;
    unsigned long long* sizes;
    unsigned long max;
    unsigned long found;
};

static void listBlock (const void* address, unsigned long long size, void* context)
{
    struct BlockList* list = (struct BlockList*) context;

    if (list->found < list->max)
    {
        list->addresses[list->found] = address;
        list->sizes[list->found] = size;
    }

    ++list->found;
}

unsigned long listHeapBlocks (const void** addresses, unsigned long long* sizes, unsigned long max)
{
    struct BlockList list = { addresses, sizes, max, 0 };
    forEachBusyHeapBlock (listBlock, &list);
    return list.found;
}

/* Wine 8 counts no handles for GetProcessHandleCount: the handles that are open, found by asking
   each value (they are multiples of 4, handed out from the lowest free one). */
static unsigned long openHandles (void)
{
    unsigned long count = 0;
    ULONG_PTR value;
    DWORD flags;

    for (value = 4; value < 262144; value += 4)
        if (GetHandleInformation ((HANDLE) value, &flags))
            ++count;

    return count;
}

int readProcessFigures (struct ProcessFigures* figures)
{
    PROCESS_MEMORY_COUNTERS_EX memory;
    DWORD handles = 0;
    HANDLE self = GetCurrentProcess();

    ZeroMemory (figures, sizeof (*figures));
    ZeroMemory (&memory, sizeof (memory));
    memory.cb = sizeof (memory);

    if (! GetProcessMemoryInfo (self, (PROCESS_MEMORY_COUNTERS*) &memory, sizeof (memory)))
        return 0;

    figures->privateBytes = memory.PrivateUsage;
    figures->workingSetBytes = memory.WorkingSetSize;
    figures->pagefileBytes = memory.PagefileUsage;
    forEachBusyHeapBlock (addBlock, figures);

    if (GetProcessHandleCount (self, &handles) && handles > 0)
        figures->handles = handles;
    else
        figures->handles = openHandles();

    figures->threads = threadsOf (GetCurrentProcessId());
    figures->gdiObjects = GetGuiResources (self, GR_GDIOBJECTS);
    figures->userObjects = GetGuiResources (self, GR_USEROBJECTS);
    return 1;
}
