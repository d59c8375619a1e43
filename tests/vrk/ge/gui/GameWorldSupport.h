#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZState.h"

namespace guitest {

// A company of the seat's corporation with the departments, standing on the game's board
// at the cell.
inline vrk::ge::Company* placeCompany(vrk::ge::QLZState& state, int32_t seat, int32_t x, int32_t y,
                                      const std::vector<int32_t>& depts) {
    vrk::ge::Corporation* corp = state.getCorp(seat);
    auto* c = vrk::ge::Mgr::getGameObjMgr()->getObjectAs<vrk::ge::Company>(corp->addCompany());
    c->setOwner(seat);
    c->setCorp(corp);
    c->setX(x);
    c->setY(y);
    for (int32_t t : depts) EXPECT_TRUE(c->addDept(t));
    EXPECT_TRUE(state.getMarket()->addCompany(x, y, c, false));
    return c;
}

}  // namespace guitest
