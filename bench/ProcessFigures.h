#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    /** What the system counts for the calling process. */
    struct ProcessFigures
    {
        unsigned long long privateBytes; /* PrivateUsage: its committed memory (0 under Wine 8) */
        unsigned long long workingSetBytes; /* WorkingSetSize: its pages in memory */
        unsigned long long pagefileBytes; /* PagefileUsage */
        unsigned long long heapBytes; /* the busy blocks of all its heaps: what is allocated */
        unsigned long heapBlocks;
        unsigned long handles;
        unsigned long threads;
        unsigned long gdiObjects;
        unsigned long userObjects;
    };

    /** 0 when the memory figures could not be read. */
    int readProcessFigures (struct ProcessFigures* figures);

    /** The busy heap blocks of the process, at most max of them: their addresses and sizes.
        Returns how many there are (may be more than max). */
    unsigned long listHeapBlocks (const void** addresses, unsigned long long* sizes, unsigned long max);

#ifdef __cplusplus
}
#endif
