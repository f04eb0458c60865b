#include "LoopPlayback.h"

namespace stormtap::viewer {

PlayStep nextFrame(int current, int count, int direction, bool rock)
{
    if (count <= 1)
        return {0, 1};
    if (!rock)
        return {(current + 1) % count, 1};
    int step = direction < 0 ? -1 : 1;
    // Turn at either end, so that neither end is shown twice in a row.
    if (current + step < 0 || current + step >= count)
        step = -step;
    return {current + step, step};
}

std::vector<int> playOrder(int count, bool rock)
{
    std::vector<int> order;
    if (count <= 0)
        return order;
    // Walked with the player's own step, so that a saved loop cannot drift from what plays.
    PlayStep at{0, 1};
    do {
        order.push_back(at.index);
        at = nextFrame(at.index, count, at.direction, rock);
    } while (at.index != 0);
    return order;
}

} // namespace stormtap::viewer
