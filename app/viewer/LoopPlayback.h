#pragma once

namespace stormtap::viewer {

// Where a playing loop goes after frame `current` of `count`: forward and round
// again, or, when it rocks, forward to the newest and back to the oldest.
struct PlayStep {
    int index = 0;
    int direction = 1; // +1 forward, -1 backward (rocking only)
};
PlayStep nextFrame(int current, int count, int direction, bool rock);

} // namespace stormtap::viewer
