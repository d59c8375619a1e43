/*
 * Places one seat's companies as a small state machine that the caller polls. Each step() first
 * waits until the host no longer owes an answer, then reads the outcome of the previous send, and
 * then sends at most one more company. Refusals and companies left off are remembered between
 * calls, so an object covers a single placement by a single seat.
 */
#include "support/PlacementThroughHost.h"

#include <algorithm>

#include "vrk/ge/Company.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/event/GameEvent.h"

namespace test {

using vrk::ge::Company;
using vrk::ge::Mgr;

bool PlacementThroughHost::step(int32_t seat, const Cells& order) {
    auto& state = dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState());
    if (mDone) return true;
    if (state.placementAwaited()) return false;
    const vrk::ge::Corporation& corp = *state.getCorp(seat);
    const auto* sent = dynamic_cast<const Company*>(Mgr::gameObjects().getObject(mSent));
    // The host has answered by now, so a sent company still without a node was refused there, and
    // that pair of company and cell is not tried again.
    if (sent && !sent->getNode()) mRefused.emplace(mSent, mAt.first, mAt.second);
    mSent = -1;

    std::vector<Company*> left;
    for (Company* c : corp.getCompVector())
        if (!c->getNode() && !mLeftOff.count(c->getID())) left.push_back(c);
    // Stable, so the companies behind the headquarters keep the corporation's order.
    std::stable_partition(left.begin(), left.end(), [](const Company* c) { return c->isHQ(); });
    if (left.empty()) {
        auto e = vrk::ge::event::GameEvent::create(vrk::ge::QLZRules::PLACEMENT_COMPLETE);
        e->setSenderPlayerNum(seat);
        Mgr::getGameMgr()->injectGameEvent(e);
        mDone = true;
        return true;
    }
    Company* company = left.front();
    const bool rooted = corp.getNetwork() != nullptr;
    vrk::ge::Market& board = *state.getMarket();
    for (const auto& [x, y] : order) {
        // The state's own placement check counts only once the corporation has a network; the
        // first company goes by the board's checks alone.
        if (mRefused.count({company->getID(), x, y}) || !board.getTile(x, y) || !board.canAddCompany(seat, x, y) ||
            (rooted && !state.canPlaceCompany(seat, x, y)))
            continue;
        state.placeCompany(seat, x, y, company);
        mSent = company->getID();
        mAt = {x, y};
        return false;
    }
    mLeftOff.insert(company->getID());
    return false;
}

}  // namespace test
