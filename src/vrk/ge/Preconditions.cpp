/*
 * Collects the outcomes of a resolver's checks under one index for result and name, then hands
 * them on as a report or as an error code on the order.
 */
#include "vrk/ge/Preconditions.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/Value.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

bool Preconditions::check(const char* name, bool holds) {
    if (mCount >= MAX_CONDITIONS)
        throw platform::IllegalStateException("more than " + std::to_string(MAX_CONDITIONS) + " preconditions");
    mConds[static_cast<size_t>(mCount)] = holds;
    mNames[static_cast<size_t>(mCount)] = name;
    ++mCount;
    return require(holds);
}

bool Preconditions::require(bool holds) {
    // Once false this stays false; a later check that holds cannot undo a failure.
    mAllHold = mAllHold && holds;
    return holds;
}

void Preconditions::report() const { Order::failedConds(conds(), names()); }

void Preconditions::storeErrCode(Order& order, std::span<const ErrCode> codes) const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mConds[static_cast<size_t>(i)]) continue;
        // A failed condition without a table entry is passed over, so the code of a later failed
        // one can be stored instead.
        for (const ErrCode& c : codes) {
            if (std::strcmp(c.name, mNames[static_cast<size_t>(i)]) == 0) {
                order.mParams->addWithKey(platform::Value(ERR_CODE_KEY), c.code);
                return;
            }
        }
    }
}

void PreconditionLost::report() const {
    Preconditions conds;
    conds.check(mName, false);
    conds.report();
}

}  // namespace vrk::ge
