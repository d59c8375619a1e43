#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "vrk/ge/util/VRKPoint.h"

namespace vrk::ge {
class Corporation;
}

namespace vrk::ge::screens {

// What composing one order took from the round, handed to the game screen together with the
// order (VCGame::addOrder), so that taking the order back (VCGame::removeOrder) or refusing
// it gives every part back: the cash committed to the corporation's outlay, the executives
// the order acts on, the squares where it plans a new company, and the builder's own marks
// and placeholders as give-back steps. The issuing executive's order and the departments'
// use marks of the order set are given back by the game screen itself.
struct OrderTakings {
    // The corporation whose outlay holds the order's cash, and how much; null for none.
    Corporation* outlayCorp = nullptr;
    int32_t outlay = 0;
    // Executive ids the order added to the round's used list.
    std::vector<int32_t> usedExecs;
    // Squares the order added to the round's planned new companies.
    std::vector<util::VRKPoint> plannedSites;
    // Steps that undo the builder's marks and placeholders, run from the last to the first.
    std::vector<std::function<void()>> giveBack;
};

}  // namespace vrk::ge::screens
