/*
 * Picks departments of one type for a computer seat's orders, through one walk over the seat's
 * companies and their slots. Each selector hands the walk a callback that returns false once it
 * has enough, which ends the search early.
 */
#include "vrk/ge/AIOrderMaker.h"

#include <algorithm>
#include <string>

#include "platform/Exceptions.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/WorldText.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {

// Calls visit on every department of the type of the seat's corporation, in walk order,
// until visit returns false.
template <class Visit>
void walkDepts(int32_t corpIdx, int32_t deptType, Visit&& visit) {
    Corporation* corp = QLZState::get().getCorp(corpIdx);
    if (!corp) throw platform::IndexOutOfBoundsException("no corporation in seat " + std::to_string(corpIdx));
    for (Company* company : corp->getCompanies()) {
        for (int32_t slot = 0; slot < company->getNumDepts(); ++slot) {
            Dept* dept = company->getDeptAt(slot);
            // Empty slots are passed over. The return leaves both loops, so no later company is
            // looked at either.
            if (dept && dept->mType == deptType && !visit(*dept)) return;
        }
    }
}

}  // namespace

int32_t AIOrderMaker::selectUnusedDept(int32_t corpIdx, int32_t deptType) {
    int32_t id = NO_DEPT;
    walkDepts(corpIdx, deptType, [&](Dept& dept) {
        if (dept.mUsed) return true;
        dept.mUsed = true;
        id = dept.getID();
        return false;
    });
    return id;
}

std::shared_ptr<platform::IntArray> AIOrderMaker::selectUnusedDepts(int32_t corpIdx, int32_t deptType, int32_t count) {
    auto ids = std::make_shared<platform::IntArray>(count);
    // Entries the walk never reaches keep this value: a count of 3 with only departments 7 and 9
    // gives 7, 9, -1.
    std::fill(ids->data().begin(), ids->data().end(), NO_DEPT);
    int32_t filled = 0;
    // The callback stores before it compares filled with count, so a walk for a count of 0 would
    // write into an empty array.
    if (count > 0) {
        walkDepts(corpIdx, deptType, [&](Dept& dept) {
            (*ids)[filled++] = dept.getID();
            return filled < count;
        });
    }
    VRK_DEBUG(CNAME, DEBUG_LEVEL, "Dept list:");
    for (int32_t id : ids->data()) VRK_DEBUG(CNAME, DEBUG_LEVEL, std::to_string(id) + ",");
    return ids;
}

}  // namespace vrk::ge
