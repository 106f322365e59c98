/* The process's heaps walked, for the tests and benchmarks that show what is left behind. */

#include "HeapBlocks.h"

#include <windows.h>

void forEachBusyHeapBlock (HeapBlockVisitor visit, void* context)
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps (256, heaps), i;

    for (i = 0; i < count && i < 256; ++i)
    {
        PROCESS_HEAP_ENTRY entry;

        if (! HeapLock (heaps[i]))
            continue;

        entry.lpData = NULL;

        while (HeapWalk (heaps[i], &entry))
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
                visit (entry.lpData, entry.cbData, context);

        HeapUnlock (heaps[i]);
    }
}

static void countBlock (const void* address, unsigned long long size, void* context)
{
    (void) address;
    (void) size;
    ++*(unsigned long*) context;
}

unsigned long busyHeapBlocks (void)
{
    unsigned long busy = 0;
    forEachBusyHeapBlock (countBlock, &busy);
    return busy;
}
