#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace test {

// A client's seat placing its companies through the host, as its screens do: one company for
// each word of the host (QLZState::placementAwaited), its headquarters first, each on the
// first of the seat's cells, in the order given, that the board takes and on which the host
// has not refused it; a company that no cell takes stays off the board. After the last, the
// seat hands in the end of its placement.
//
// Works on the world that the registry serves; single-threaded.
class PlacementThroughHost {
public:
    using Cells = std::vector<std::pair<int32_t, int32_t>>;

    // The seat's next step; true once it has handed in the end of its placement.
    bool step(int32_t seat, const Cells& order);

private:
    // The company sent to the host last and where (no id: none).
    int32_t mSent = -1;
    std::pair<int32_t, int32_t> mAt{-1, -1};
    std::set<std::tuple<int32_t, int32_t, int32_t>> mRefused;  // company id, x, y
    std::set<int32_t> mLeftOff;                                // companies that no cell takes
    bool mDone = false;
};

}  // namespace test
