#pragma once

// How the process's heap gives memory back. Karvo stays open in the tray all day, so what a
// burst of work (a page load, the map's tiles, a subscription check) allocated should go back
// to the system when it is freed, not stay in the heap for the next burst.

#include <functional>

namespace karvo {

// Sets the allocator up for a long-lived process with few busy threads; call first thing in
// main, before any thread starts.
void tuneAllocator();

// Returns the heap's free pages to the system: for after a burst of work has settled.
void releaseFreeMemory();

// While held (by a page that streams megabytes a second, the connections page), the readers of
// large replies keep their working memory (read buffer, parser, text) from one reply to the
// next: fresh pages for every reply cost more than the work on the data. When the last hold
// ends, what they kept is given back, and with it the heap's free pages. Holds nest; holds
// and releases on the interface thread only.
void holdLargeBlocks(bool hold);
// Whether a hold is on: any thread.
bool largeBlocksHeld();
// How a reader gives back what it keeps; run on a pool thread after the last hold ended
// (and not run when a new hold began in the meantime). For readers that live as long as the
// process.
void onLargeBlocksReleased(std::function<void()> release);

} // namespace karvo
