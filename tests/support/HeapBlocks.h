#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    /** Called for each block a heap of the process has handed out and not taken back. */
    typedef void (*HeapBlockVisitor) (const void* address, unsigned long long size, void* context);

    /** Walks every heap of the process, each one locked while it is walked. */
    void forEachBusyHeapBlock (HeapBlockVisitor visit, void* context);

    /** How many blocks every heap of the process has handed out and not taken back. */
    unsigned long busyHeapBlocks (void);

#ifdef __cplusplus
}
#endif
