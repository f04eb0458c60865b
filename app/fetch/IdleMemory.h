#pragma once

namespace stormtap {

// Gives the heap a round freed back to the system, once, before the fetcher
// waits minutes for its next round.
void releaseIdleMemory();

} // namespace stormtap
