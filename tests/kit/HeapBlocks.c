/* The process's heaps walked, for the tests that show what a control leaves behind. */

#include "HeapBlocks.h"

#include <windows.h>

unsigned long busyHeapBlocks (void)
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps (256, heaps), i;
    unsigned long busy = 0;

    for (i = 0; i < count && i < 256; ++i)
    {
        PROCESS_HEAP_ENTRY entry;

        if (! HeapLock (heaps[i]))
            continue;

        entry.lpData = NULL;

        while (HeapWalk (heaps[i], &entry))
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
                ++busy;

        HeapUnlock (heaps[i]);
    }

    return busy;
}
