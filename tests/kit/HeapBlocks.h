#pragma once

#ifdef __cplusplus
extern "C"
{
#endif

    /** How many blocks every heap of the process has handed out and not taken back. */
    unsigned long busyHeapBlocks (void);

#ifdef __cplusplus
}
#endif
