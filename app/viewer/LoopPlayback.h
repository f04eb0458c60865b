#pragma once

#include <vector>

namespace stormtap::viewer {

// Where a playing loop goes after frame `current` of `count`: forward and round
// again, or, when it rocks, forward to the newest and back to the oldest.
struct PlayStep {
    int index = 0;
    int direction = 1; // +1 forward, -1 backward (rocking only)
};
PlayStep nextFrame(int current, int count, int direction, bool rock);

// One round of what plays, from the oldest frame until the loop is back at it:
// 0 1 2 3 round and round, 0 1 2 3 2 1 when it rocks. A saved loop holds these
// frames, so that its own endless repeat plays as the loop does.
std::vector<int> playOrder(int count, bool rock);

} // namespace stormtap::viewer
