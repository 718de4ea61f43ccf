#pragma once

// How the process's heap gives memory back. Karvo stays open in the tray all day, so what a
// burst of work (a page load, the map's tiles, a subscription check) allocated should go back
// to the system when it is freed, not stay in the heap for the next burst.

namespace karvo {

// Sets the allocator up for a long-lived process with few busy threads; call first thing in
// main, before any thread starts.
void tuneAllocator();

// Returns the heap's free pages to the system: for after a burst of work has settled.
void releaseFreeMemory();

// While held (by a page that streams megabytes a second, the connections page), large blocks
// come from the heap and stay there from one reply to the next: fresh pages for every block
// cost more than the work on the data. When the last hold ends, the heap's free pages go back
// to the system. Holds nest; interface thread only.
void holdLargeBlocks(bool hold);

} // namespace karvo
