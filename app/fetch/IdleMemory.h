#pragma once

namespace stormtap {

// At start-up: the heap is not given back to the system after every picture
// (glibc trims it whenever its free top passes 128 KiB, and maps a large
// buffer anew each time), only once a round, by releaseIdleMemory().
void keepHeapForTheRound();

// Gives the heap a round freed back to the system, once, before the fetcher
// waits minutes for its next round.
void releaseIdleMemory();

} // namespace stormtap
