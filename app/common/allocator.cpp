#include "common/allocator.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karvo {

namespace {
constexpr int mmapThreshold = 64 * 1024;
constexpr int trimThreshold = 128 * 1024;
// The largest the allocator takes: blocks of a reply of tens of megabytes still come from the heap.
constexpr int heldMmapThreshold = 32 * 1024 * 1024;
// What the heap keeps free at its top: about what one poll of a busy core needs again.
constexpr int heldTrimThreshold = 24 * 1024 * 1024;
int holds = 0;
} // namespace

void tuneAllocator()
{
#if defined(__GLIBC__)
    // One arena for all the worker threads besides the main thread's: each arena keeps the
    // freed memory of its threads, and the pools' threads come and go.
    mallopt(M_ARENA_MAX, 2);
    // Fixed thresholds: left alone, glibc raises both after the first large block is freed,
    // and from then on images, tiles and replies are carved out of the heap, where one live
    // block keeps everything around it from being returned.
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void holdLargeBlocks(bool hold)
{
    const int before = holds;
    holds = hold ? holds + 1 : std::max(holds - 1, 0);
    if ((before == 0) == (holds == 0))
        return;
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, holds > 0 ? heldMmapThreshold : mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, holds > 0 ? heldTrimThreshold : trimThreshold);
    if (holds == 0)
        malloc_trim(0);
#endif
}

} // namespace karvo
