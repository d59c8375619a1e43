#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vrk/ge/Calamities.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GlobalHistoryItem.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/Tile.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"
#include "vrk/ge/world/CorporationFixture.h"

namespace vrk::ge {

// The tests' view of the state's settings, which the scenario's set-up fills in the game.
struct QLZStateProbe {
    static bool& singlePlayer(QLZState& s) { return s.mSinglePlayer; }
    static int32_t& activePlayers(QLZState& s) { return s.mActivePlyrCount; }
    static int32_t& turnLimit(QLZState& s) { return s.mTurnLimit; }
    static int32_t& ideasForSale(QLZState& s) { return s.mIdeasForSale; }
    static int32_t& marketBehavior(QLZState& s) { return s.mMarketBehavior; }
    static std::shared_ptr<Calamities>& calamities(QLZState& s) { return s.mCalamities; }
    static int32_t& scenario(QLZState& s) { return s.mScenario; }
    static std::optional<std::string>& scenarioName(QLZState& s) { return s.mScenarioName; }
    static std::array<std::shared_ptr<OrderSet>, QLZState::MAX_PLAYERS>& orders(QLZState& s) { return s.mOrdersList; }
    static std::vector<std::shared_ptr<CompBid>>& compsBidOn(QLZState& s) { return s.mCompsBidOn; }
    static std::shared_ptr<CompBid>& currentBid(QLZState& s) { return s.mCurrentBid; }
    static std::array<std::optional<std::string>, QLZState::MAX_PLAYERS>& skinsTaken(QLZState& s) { return s.mSkinsTaken; }
    static std::array<int32_t, QLZState::MAX_PLAYERS>& ideaBids(QLZState& s) { return s.mIdeaBids; }
    static int32_t& winsSum(QLZState& s) { return s.mWinsSum; }
    static int32_t& numWins(QLZState& s) { return s.mNumWins; }
    static bool& campaign(QLZState& s) { return s.mCampaign; }
    static int32_t& instantWin(QLZState& s) { return s.mInstantWin; }
    static int32_t& gameOverWin(QLZState& s) { return s.mGameOverWin; }
    static int32_t& turnsDominant(QLZState& s) { return s.mTurnsDominant; }
    static std::vector<std::shared_ptr<GlobalHistoryItem>>& history(QLZState& s) { return s.mHistoryInfo; }
    static int32_t& placement(QLZState& s, int32_t x, int32_t y) {
        return s.mPlacement[static_cast<size_t>(x)][static_cast<size_t>(y)];
    }
};

}  // namespace vrk::ge

namespace statetest {

using worldtest::Bytes;

// The registry initialised as at start-up (the game state and the rules made from the
// configuration), the clock stopped again at once so that only the test touches the world,
// the game's dice seeded and six seats in play.
class StateFixture : public worldtest::CorporationFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        {
            iotest::LogCapture quiet;
            vrk::ge::Mgr::init();
            vrk::ge::Mgr::getClockMgr()->stop();
            vrk::ge::Mgr::getClockMgr()->join();
        }
        vrk::ge::Mgr::getGameMgr()->getDice()->setSeed(7);
        vrk::ge::Executive::initPhotos();
        seatPlayers(6);
    }

    static vrk::ge::QLZState& state() { return *dynamic_cast<vrk::ge::QLZState*>(vrk::ge::Mgr::getGameState()); }
    static vrk::ge::QLZRules& rules() { return *dynamic_cast<vrk::ge::QLZRules*>(vrk::ge::Mgr::getGameRules()); }
    static vrk::ge::Calamities& calamities() { return *state().getCalamities(); }
    static vrk::ge::Corporation& corp(int32_t seat) { return *state().getCorp(seat); }
    static vrk::ge::SessionMgr& session() { return *vrk::ge::Mgr::getSessionMgr(); }

    // A networked session in which this machine (seat 0) hosts, or is a client of the host
    // in seat hostSeat.
    static void networked(bool creator, int32_t hostSeat = 1) {
        session().putParameter("single_player", false);
        session().notifyAllObservers("single_player");
        session().setIsCreator(creator);
        if (creator) return;
        auto& clients = *session().getClientTable();
        clients.clear();
        for (int32_t i = 0; i < 3; ++i) {
            const std::string name = "10.0.0." + std::to_string(i) + ":2346";
            clients.addWithKey(platform::Value(name), platform::Value(name));
            if (i == hostSeat) session().setCreatorName(name);
        }
    }

    // The state's record as a typed value (whatever form its link table gives it).
    static Bytes stateBytes() {
        iotest::LogCapture quiet;  // the record's progress lines
        return valueBytes(platform::Value(state().shared_from_this()));
    }

    // The state's record and every tile's record: the world and the whole board as they
    // stand.
    static Bytes boardBytes() {
        Bytes all = stateBytes();
        iotest::LogCapture quiet;
        const vrk::ge::Market& market = *state().getMarket();
        for (int32_t x = 0; x < vrk::ge::Market::MARKET_WIDTH; ++x) {
            for (int32_t y = 0; y < vrk::ge::Market::MARKET_HEIGHT; ++y) {
                if (vrk::ge::Tile* t = market.getTile(x, y)) {
                    const Bytes b = valueBytes(platform::Value(t->shared_from_this()));
                    all.insert(all.end(), b.begin(), b.end());
                }
            }
        }
        return all;
    }

    // Reads a typed value inside a trusted load (a saved game); true when it was read whole.
    static bool load(const Bytes& bytes) {
        vrk::ge::io::SerialMgr::TrustedLoad trusted;
        iotest::LogCapture quiet;
        return !readValue(bytes).isNull();
    }

    // The event as a peer in the seat sends it: written, then read with the seat that the
    // connection proves (and whether that peer is the session's creator).
    static std::shared_ptr<vrk::ge::event::GameEvent> fromPeer(const std::shared_ptr<vrk::ge::event::GameEvent>& e,
                                                              int32_t seat, bool creator = false) {
        auto bytes = e->serialize();
        EXPECT_TRUE(bytes);
        return vrk::ge::event::GameEvent::create(*bytes, vrk::ge::event::VRKEvent::Origin{seat, creator});
    }

    // A game event of the id with an int and an object payload, sent by the seat.
    static std::shared_ptr<vrk::ge::event::GameEvent> eventOf(int32_t id, int32_t sender,
                                                             std::optional<int32_t> intPayload = std::nullopt,
                                                             const platform::Value& object = platform::Value()) {
        auto e = vrk::ge::event::GameEvent::create(id);
        e->setSenderPlayerNum(sender);
        if (intPayload) e->setPayload(*intPayload);
        if (!object.isNull()) e->addPayload(object);
        return e;
    }
};

}  // namespace statetest
