#pragma once

namespace stormtap {

// Gives back to the system what a waiting fetcher does not need until its next
// round: the heap a round freed, and the pages of program and library code it
// ran (the TLS and HTTP libraries above all), which come back from the page
// cache when the next round runs them again. Costs a few page faults a round.
void releaseIdleMemory();

} // namespace stormtap
