/*
 * Gives tests direct access to fields of a QLZState, so that a case can set up or inspect a game
 * without running the scenario's set-up. The accessors hold no state and return references into
 * the object passed in, so an assignment through one changes the state at once, and the reference
 * must not outlive that object. No setter logic runs, so a test that changes one field has to
 * bring related ones into line itself.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/Calamities.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PlayerSetupInfo.h"
#include "vrk/ge/QLZState.h"

namespace vrk::ge {

// The tests' view of the state's settings, which the scenario's set-up fills in the game.
struct QLZStateProbe {
    static bool& singlePlayer(QLZState& s) { return s.mSinglePlayer; }
    static int32_t& activePlayers(QLZState& s) { return s.mActivePlyrCount; }
    static int32_t& turnLimit(QLZState& s) { return s.mTurnLimit; }
    static int32_t& ideasForSale(QLZState& s) { return s.mIdeasForSale; }
    static int32_t& marketBehavior(QLZState& s) { return s.mMarketBehavior; }
    // The reference is to the pointer itself, so a test can put in another object or reset it to
    // null, as well as change the one that is there.
    static std::shared_ptr<Calamities>& calamities(QLZState& s) { return s.mCalamities; }
    static int32_t& scenario(QLZState& s) { return s.mScenario; }
    // An empty optional, meaning no name, is distinct from an empty string.
    static std::optional<std::string>& scenarioName(QLZState& s) { return s.mScenarioName; }
    // A fixed array of MAX_PLAYERS slots, whatever activePlayers() says.
    static std::array<std::shared_ptr<OrderSet>, QLZState::MAX_PLAYERS>& orders(QLZState& s) { return s.mOrdersList; }
    static std::vector<std::shared_ptr<CompBid>>& compsBidOn(QLZState& s) { return s.mCompsBidOn; }
    static std::shared_ptr<CompBid>& currentBid(QLZState& s) { return s.mCurrentBid; }
    static std::array<std::optional<std::string>, QLZState::MAX_PLAYERS>& skinsTaken(QLZState& s) { return s.mSkinsTaken; }
    static int32_t& mySkin(QLZState& s) { return s.mMySkin; }
    static int32_t& maxPlayers(QLZState& s) { return s.mMaxPlayers; }
    static bool& evilSoftExists(QLZState& s) { return s.mEvilSoftExists; }
    static std::array<int32_t, QLZState::MAX_PLAYERS>& ideaBids(QLZState& s) { return s.mIdeaBids; }
    static int32_t& winsSum(QLZState& s) { return s.mWinsSum; }
    static int32_t& numWins(QLZState& s) { return s.mNumWins; }
    static bool& campaign(QLZState& s) { return s.mCampaign; }
    static int32_t& instantWin(QLZState& s) { return s.mInstantWin; }
    static int32_t& gameOverWin(QLZState& s) { return s.mGameOverWin; }
    static int32_t& turnsDominant(QLZState& s) { return s.mTurnsDominant; }
    static std::vector<std::shared_ptr<GlobalHistoryItem>>& history(QLZState& s) { return s.mHistoryInfo; }
    static PlayerSetupInfo& playerSetup(QLZState& s) { return s.mPlayerSetup; }
    static PlayerSetupInfo& evilSetup(QLZState& s) { return s.mEvilSetup; }
    // The first index is x and the second y. Neither is checked, and a negative one turns into a
    // huge size_t, so the cell must lie within the grid.
    static int32_t& placement(QLZState& s, int32_t x, int32_t y) {
        return s.mPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)];
    }
};

}  // namespace vrk::ge
