/*
 * Drives the computer players' driver tick by tick and checks which seat a tick serves, what that
 * seat sends or plans, and how the cursor and the pause counter move. A round is one tick per seat
 * plus an idle tick that takes the cursor back to 0, so the tests often tick in multiples of
 * players + 1. Computer seats are made before the phase is entered, and the event log is created
 * after that, just before the ticks whose events it is to show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"

using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZStateProbe;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIMgr;

namespace {

// Takes the game state from StateFixture and the computer seats from AISeats. The cursor and the
// pause are read through static getters of AIMgr, so SetUp resets the driver: the first test
// relies on its first tick serving seat 0.
class AIMgrTest : public statetest::StateFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        driver().reset();
    }
    // The seats whose SELECT_CEO_COMPLETE the last ticks sent.
    static std::vector<int32_t> senders(statetest::EventLog& events, int32_t id) {
        // A call gives only what came in since the call before: the first test asks after each
        // tick and expects an empty list when that tick sent nothing. Order and duplicates are
        // kept, so a seat that completed twice would appear twice.
        std::vector<int32_t> out;
        std::vector<statetest::EventLog::Seen> seen;
        {
            iotest::LogCapture quiet;
            seen = events.local();
        }
        for (const auto& one : seen)
            if (one.id == id) out.push_back(one.sender);
        return out;
    }
    static void setUpRecords(int32_t companies, int32_t depts) {
        auto& setup = QLZStateProbe::playerSetup(state());
        setup.mNumCompanies = companies;
        setup.mNumDepts = depts;
        setup.mCEOLevel = 1;
    }
};

// Three seats make a round of four ticks: seat 0, the human seat 1, seat 2, then cursor 3, which
// equals the player count and serves nobody. In the second round seats 0 and 2 get their ticks
// again but send nothing, as they have completed the phase.
TEST_F(AIMgrTest, ServesOneSeatPerTickAndIdlesAtTheWrapAndAHumanSeatUsesItsTick) {
    seatPlayers(3);
    computerSeats({0, 2});
    inPhase(QLZPhases::SELECT_CEO);
    statetest::EventLog events;
    // Tick by tick: the seat served (a computer seat completes the phase once) and the cursor.
    const struct {
        std::optional<int32_t> completes;
        int32_t next;
    } expected[] = {{0, 1}, {std::nullopt, 2}, {2, 3}, {std::nullopt, 0}, {std::nullopt, 1}, {std::nullopt, 2},
                    {std::nullopt, 3}, {std::nullopt, 0}};
    for (const auto& tick : expected) {
        ticks(1);
        const std::vector<int32_t> sent = senders(events, QLZRules::SELECT_CEO_COMPLETE);
        EXPECT_EQ(sent, tick.completes ? std::vector<int32_t>{*tick.completes} : std::vector<int32_t>{});
        EXPECT_EQ(AIMgr::getPlayerNum(), tick.next);
    }
}

// Four ticks leave the cursor at 4, still a seat among five. After the cut to two players that
// seat is gone, so the next tick serves nobody and wraps to 0, and the one after it moves on to 1.
TEST_F(AIMgrTest, ACursorBeyondADroppedPlayerCountGivesAnIdleTick) {
    seatPlayers(5);
    ticks(4);
    ASSERT_EQ(AIMgr::getPlayerNum(), 4);
    players().setNumPlayers(2);
    ticks(1);
    EXPECT_EQ(AIMgr::getPlayerNum(), 0);
    ticks(1);
    EXPECT_EQ(AIMgr::getPlayerNum(), 1);
}

TEST_F(AIMgrTest, OnlyTheCreatorActsForComputerSeatsLiveOrZombie) {
    seatPlayers(2);
    computerSeats({0, 1});
    freshData(0);
    freshData(1);
    inPhase(QLZPhases::ORDER_SUBMISSION);
    leave(1);  // its corporation left the game during the phase

    // Nine ticks are three full rounds, enough for a driver that acted to move both plans on. They
    // stay at SET_CONCERNS until networked(true), after which a single round takes each plan one
    // step further.
    networked(false);
    ticks(9);
    EXPECT_EQ(data(0).mPlanningStatus, AIBrain::SET_CONCERNS);
    EXPECT_EQ(data(1).mPlanningStatus, AIBrain::SET_CONCERNS);

    networked(true);
    ticks(3);
    EXPECT_EQ(data(0).mPlanningStatus, AIBrain::SET_GOALS);
    EXPECT_EQ(data(1).mPlanningStatus, AIBrain::SET_GOALS);  // a zombie seat still gives its orders

    // In any other phase a zombie seat gets nothing.
    inPhase(QLZPhases::SELECT_CEO);
    ticks(3);
    EXPECT_FALSE(ai(1).mSetup2);
    EXPECT_TRUE(ai(0).mSetup2);
}

TEST_F(AIMgrTest, TheCompanyBidComesOnceTheSharedPauseExceedsFifteen) {
    seatPlayers(2);
    computerSeats({0, 1});
    inPhase(QLZPhases::ORDER_SUBMISSION);
    vrk::ge::Mgr::getGamePhases()->setCurrentPhase(QLZPhases::BID_COMPANY);
    phaseMgr().endPhase(QLZPhases::BID_COMPANY, 1);  // seat 0 is the bidder
    std::vector<int32_t> pauses;
    // Ten rounds of three ticks. Seat 1 has ended its phase and still adds to the count. Seat 0
    // brings it to 15 on its eighth turn, which is not over the limit, and to 17 on its ninth, so
    // the 25th entry reads 0.
    for (int i = 0; i < 30; ++i) {
        ticks(1);
        pauses.push_back(AIMgr::getPhasePause());
    }
    // Seats 0, 1, idle: the counter counts both computer seats; the bidder's turn with 15
    // does not bid, its turn with 17 does and starts the count again.
    const std::vector<int32_t> expected = {1, 2, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10,
                                           11, 12, 12, 13, 14, 14, 15, 16, 16, 0, 1, 1, 2, 3, 3};
    EXPECT_EQ(pauses, expected);
}

TEST_F(AIMgrTest, EachSetUpStyleDrawsItsOwnCulturesAndSetsUpEverySeatOnce) {
    for (const int32_t style : {0, 1}) {
        SCOPED_TRACE(style);
        // gtest has already run SetUp, so each pass first takes that state down and builds a new
        // one for its style. The state of the last pass is left for gtest to take down.
        TearDown();
        SetUp();
        session().putParameter("ai_setting", style);
        QLZStateProbe::scenario(state()) = vrk::ge::QLZState::SWEEP_UP;
        setUpRecords(3, 10);
        computerSeats({0, 1, 2, 3, 4, 5});
        inPhase(QLZPhases::CORP_SETUP);
        statetest::EventLog events;
        // Two rounds of six seats and an idle tick. The second round is there to show a seat that
        // would complete its set-up again.
        ticks(14);
        EXPECT_EQ(senders(events, QLZRules::CORP_SETUP_COMPLETE), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
        std::set<int32_t> cultures;
        for (int32_t seat = 0; seat < 6; ++seat) {
            EXPECT_TRUE(ai(seat).mSetup);
            EXPECT_EQ(corp(seat).getNumCompanies(), 3);
            cultures.insert(corp(seat).getCultureId());
        }
        if (style == 0) {
            EXPECT_EQ(cultures.count(3), 0u);
            EXPECT_TRUE(std::any_of(cultures.begin(), cultures.end(), [](int32_t c) { return c != 1 && c != 5; }));
        } else {
            for (int32_t c : cultures) EXPECT_TRUE(c == 1 || c == 3 || c == 5) << c;
        }
    }
}

TEST_F(AIMgrTest, TheRivalIsSetUpAsEvilSoftAndShatteredAfterItsPlacement) {
    for (const bool single : {true, false}) {
        SCOPED_TRACE(single);
        TearDown();
        SetUp();
        seatPlayers(3);
        if (!single) networked(true);
        QLZStateProbe::singlePlayer(state()) = single;
        QLZStateProbe::evilSoftExists(state()) = true;
        setUpRecords(2, 6);
        auto& evil = QLZStateProbe::evilSetup(state());
        // The rival's record starts as a copy of the players' one and then gets its own stock
        // value, so a price of 77 shows that seat 2 was set up from this record and not from the
        // shared one.
        evil = QLZStateProbe::playerSetup(state());
        evil.mStockValue = 77;
        evil.mCEOLevel = 0;
        computerSeats({0, 1, 2});
        inPhase(QLZPhases::CORP_SETUP);
        ticks(4);
        vrk::ge::Corporation& rival = corp(2);
        EXPECT_TRUE(rival.isEvilSoft());
        EXPECT_EQ(rival.getName(), AIMgr::EVIL_NAME);
        EXPECT_EQ(rival.getTicker(), AIMgr::EVIL_TICKER);
        EXPECT_EQ(rival.getPositionNum(), vrk::ge::QLZState::RIVAL_POSITION);
        EXPECT_EQ(rival.getStockPrice(), 77);
        EXPECT_EQ(state().getSkin(2), AIMgr::EVIL_SKIN);
        EXPECT_FALSE(corp(1).isEvilSoft());

        vrk::ge::Mgr::getGamePhases()->setCurrentPhase(QLZPhases::INITIAL_PLACEMENT);
        statetest::EventLog events;
        ticks(4);
        EXPECT_TRUE(players().getPlayer(2)->mIsZombie);
        EXPECT_FALSE(players().getPlayer(1)->mIsZombie);
        int shatters = 0;
        std::vector<std::shared_ptr<vrk::ge::event::GameEvent>> wire;
        {
            iotest::LogCapture quiet;
            wire = events.wire();
        }
        for (const auto& e : wire)
            if (e && e->getID() == QLZRules::SHATTER_CORP && e->getPayloadInt() == 2) ++shatters;
        // Both kinds of game turn the rival into a zombie, but only the networked one puts the
        // shattering on the wire, once, with seat 2 as its payload.
        EXPECT_EQ(shatters, single ? 0 : 1);
    }
}

}  // namespace
