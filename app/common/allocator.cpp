#include "common/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karvo {

void tuneAllocator()
{
#if defined(__GLIBC__)
    // One arena for all the worker threads besides the main thread's: each arena keeps the
    // freed memory of its threads, and the pools' threads come and go.
    mallopt(M_ARENA_MAX, 2);
    // Fixed thresholds: left alone, glibc raises both after the first large block is freed,
    // and from then on images, tiles and replies are carved out of the heap, where one live
    // block keeps everything around it from being returned.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace karvo
