#pragma once

#include <cstdint>
#include <memory>

#include "platform/Collections.h"

namespace vrk::ge {

// The department selectors of the computer players' orders. Both walk the corporation of a
// seat (QLZState::getCorp) company by company in the corporation's order, and within a
// company its departments by slot. A seat without a corporation (an index outside 0..5)
// raises IndexOutOfBoundsException, a missing game state IllegalStateException.
//
// Runs on the clock thread within a computer seat's order stage; takes no lock.
class AIOrderMaker {
public:
    static constexpr const char* CNAME = "AIOrderMaker";
    static constexpr int32_t DEBUG_LEVEL = 1;
    // An entry of a department list that no department fills.
    static constexpr int32_t NO_DEPT = -1;

    AIOrderMaker() = delete;

    // The id of the first department of the type that is not used, which is marked used at
    // once (so the next call gives another); NO_DEPT, nothing marked, when there is none.
    static int32_t selectUnusedDept(int32_t corpIdx, int32_t deptType);
    // The ids of the first count departments of the type, used or not, none marked (the
    // order set marks an order's "depts" when the order is added); entries beyond the
    // departments the corporation has are NO_DEPT. Logs "Dept list:" and one line per
    // entry. A negative count raises IllegalArgumentException.
    static std::shared_ptr<platform::IntArray> selectUnusedDepts(int32_t corpIdx, int32_t deptType, int32_t count);
};

}  // namespace vrk::ge
