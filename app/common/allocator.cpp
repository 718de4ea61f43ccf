#include "common/allocator.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace karvo {

namespace {
constexpr int mmapThreshold = 64 * 1024;
constexpr int trimThreshold = 128 * 1024;
// While held, the heap keeps about what one poll of a busy core frees again at its top: the
// records' texts, tens of thousands a second, would otherwise come from fresh pages every time.
// Large blocks are still mapped on their own (the readers keep theirs from one reply to the
// next): carved from the heap, a poll's blocks would leave small long-lived ones (log lines)
// scattered over it, and the heap could not give its pages back once the page is left.
constexpr int heldTrimThreshold = 12 * 1024 * 1024;
int holds = 0;
std::atomic<bool> held = false;

struct Releases
{
    std::mutex mutex;
    std::vector<std::function<void()>> all;
};

Releases& releases()
{
    static Releases* const instance = new Releases;
    return *instance;
}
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
    holds = hold ? holds + 1 : std::max(holds - 1, 0);
    const bool now = holds > 0;
    if (held.exchange(now) == now)
        return;
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, now ? heldTrimThreshold : trimThreshold);
#endif
    if (now)
        return;
    // Off the interface thread: a reader still at work gives its memory back when done.
    QThreadPool::globalInstance()->start([] {
        std::vector<std::function<void()>> all;
        {
            const std::lock_guard lock(releases().mutex);
            all = releases().all;
        }
        for (const auto& release : all) {
            if (held)
                return;
            release();
        }
        releaseFreeMemory();
    });
}

bool largeBlocksHeld()
{
    return held;
}

void onLargeBlocksReleased(std::function<void()> release)
{
    const std::lock_guard lock(releases().mutex);
    releases().all.push_back(std::move(release));
}

} // namespace karvo
