/*
 * Plays one seat by calling the AIBrain step that fits the current phase. A caller repeats turn(),
 * which fetches the seat's AIPlayer, works out whether the phase still needs an action, runs it
 * and then answers open deals. mPhase and mActed carry the progress from one turn to the next, so
 * a step that has to wait is tried again on a later turn. Placement through the host is spread
 * over several turns in the same way.
 */
#include "support/ScriptedSeat.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/Exceptions.h"
#include "support/WatchedGame.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/util/Debug.h"
#include "vrk/ge/util/VRKPoint.h"

namespace test {

namespace {

using vrk::ge::DiplomacyObject;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::ai::AIBrain;

constexpr const char* CNAME = "ScriptedSeat";

// The reference cast throws std::bad_cast when the game state is of another type; turn() calls
// this only inside its try block.
vrk::ge::QLZState& state() { return dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState()); }
vrk::ge::PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }

}  // namespace

void ScriptedSeat::turn() {
    vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
    if (!players.getPlayer(mSeat)) return;  // no game yet
    auto* player = dynamic_cast<vrk::ge::ai::AIPlayer*>(players.getPlayer(mSeat));
    if (!player) {
        // The seat's own computer player; the rules go on counting the seat a human's.
        players.setAI(mSeat, true);
        player = dynamic_cast<vrk::ge::ai::AIPlayer*>(players.getPlayer(mSeat));
        if (!player) return;
        player->mIsAI = false;
    }
    const int32_t phase = phases().getCurrentPhase();
    const bool due = phases().isPlayerActive(mSeat);
    // Re-arms the seat on a new phase, and also whenever it is not due, so that a phase coming
    // round again under the same number is played again if a turn saw the seat idle in between.
    if (phase != mPhase || !due) {
        mPhase = phase;
        mActed = false;
    }
    const bool once = due && !mActed;
    const bool firstStyle = Mgr::getSessionMgr()->getParameterInt("ai_setting") == 0;
    player->mIsAI = true;
    bool waiting = false;
    try {
        switch (phase) {
            case QLZPhases::SELECT_CEO:
                if (once) AIBrain::selectCEO(mSeat);
                break;
            case QLZPhases::CORP_SETUP:
                // A player names the corporation after the computer seats have announced
                // theirs, and so sees which tickers are taken.
                if (once && !othersNamed()) {
                    // Waiting keeps mActed false, so the next turn checks the names again.
                    waiting = true;
                    break;
                }
                if (!once) break;
                AIBrain::nameCorporation(*state().getCorp(mSeat), mSeat);
                if (firstStyle) {
                    AIBrain::setupPlayer(state().getPlayerSetup(), mSeat);
                } else {
                    AIBrain::setup2(state().getPlayerSetup(), mSeat);
                }
                break;
            case QLZPhases::INITIAL_PLACEMENT:
                if (!once) break;
                if (state().placesThroughHost()) {
                    waiting = !placeThroughHost();
                } else if (firstStyle) {
                    AIBrain::placeCompanies(mSeat);
                } else {
                    AIBrain::placement2(mSeat);
                }
                break;
            // Not bound to once: the brain is called on every turn of this phase.
            case QLZPhases::ORDER_SUBMISSION: AIBrain::ordersPhase(mSeat); break;
            case QLZPhases::BID_IDEA:
                if (once) AIBrain::ideaBid(mSeat);
                break;
            case QLZPhases::IDEA_RESULTS:
                if (once) AIBrain::ideaProceed(mSeat);
                break;
            case QLZPhases::BID_COMPANY:
                if (once) AIBrain::companyBid(mSeat);
                break;
            default: rearmPlanning(mSeat); break;
        }
        // Outside the switch, so deals are answered in every phase, even after the seat has acted.
        answerDeals();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, 0, "the scripted seat failed in phase " + std::to_string(phase) + ": " + platform::describe(e));
    }
    // A step that threw counts as acted, as waiting is still false then, and is not repeated in
    // this phase.
    mActed = mActed || (once && !waiting);
    // After the catch, so that a step that failed with a std::exception gives the flag back too.
    player->mIsAI = false;
}

bool ScriptedSeat::placeThroughHost() {
    const vrk::ge::QLZState::PlacementMask area = state().getPlacementInfo(mSeat);
    const vrk::ge::util::VRKPoint centre = AIBrain::findCenterPlacement(area);
    PlacementThroughHost::Cells cells;
    for (int32_t x = 0; x < AIBrain::GRID_SIZE; ++x)
        for (int32_t y = 0; y < AIBrain::GRID_SIZE; ++y)
            if (area[static_cast<size_t>(x)][static_cast<size_t>(y)]) cells.emplace_back(x, y);
    // Squared distance is enough for ordering: with the centre at (5, 5), cell (7, 6) gives 4 + 1
    // = 5.
    const auto distance = [&](const std::pair<int32_t, int32_t>& c) {
        return (c.first - centre.x) * (c.first - centre.x) + (c.second - centre.y) * (c.second - centre.y);
    };
    // Stable, so cells equally far away keep the loop's order, lower x first and then lower y, and
    // the same area gives the same list each turn.
    std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    return mPlacement.step(mSeat, cells);
}

bool ScriptedSeat::othersNamed() const {
    const vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
    // Skipping later human seats keeps two scripted seats from waiting for each other. With seats
    // 0 and 2 human and 1 and 3 computer players, seat 0 waits for 1 and 3, and seat 2 for 0, 1
    // and 3.
    for (int32_t seat = 0; seat < mSeats; ++seat) {
        // A human seat after this one names its corporation after this one does.
        if (seat == mSeat || (seat > mSeat && !players.isAI(seat))) continue;
        const vrk::ge::Corporation* corp = state().getCorp(seat);
        if (!corp || corp->getName().empty()) return false;
    }
    return true;
}

void ScriptedSeat::answerDeals() {
    vrk::ge::Corporation& own = *state().getCorp(mSeat);
    for (int32_t other = 0; other < mSeats; ++other) {
        DiplomacyObject* deal = other == mSeat ? nullptr : own.getProposalWith(other);
        // The set is keyed by the object's address; insert reports false for one already there, so
        // a deal that stays open over many turns passes once.
        if (!deal || !mAnswered.insert(deal).second) continue;
        // An offer or counter-offer that the other player made.
        const auto from = deal->getProposal(DiplomacyObject::FROM);
        const bool offered = deal->mAgreeValue == DiplomacyObject::INITIAL_OFFER || deal->mAgreeValue == DiplomacyObject::COUNTER;
        if (offered && from && from->mSrcPlayerIdx == other) AIBrain::newProposal(mSeat, other);
    }
}

}  // namespace test
