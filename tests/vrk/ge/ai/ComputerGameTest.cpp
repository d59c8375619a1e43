#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "AIFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"

using platform::Value;
using vrk::ge::Mgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIMgr;
using vrk::ge::event::GameEvent;

namespace {

constexpr int32_t SEATS = 6;

// A single-player game of the built-in scenario on the creator, every seat played by the
// computer, run by passes of the clock 100 ms apart. The steps of the computer player that
// other parts provide (placement, bids) are scripted here as those parts would do them.
class ComputerGameTest : public statetest::StateFixture, public aitest::AISeats {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session().putParameter("ai_setting", 0);
        iotest::LogCapture quiet;
        ASSERT_TRUE(Mgr::getGameMgr()->injectGameEvent(GameEvent::create(GameEvent::CREATE_GAME)));
        ASSERT_TRUE(Mgr::getGameMgr()->injectGameEvent(GameEvent::create(GameEvent::START_GAME)));
        for (int32_t seat = 0; seat < SEATS; ++seat) players().setAI(seat, true);
        // The registry's clock is stopped for the tests: a clock of the test's own, never
        // started, ticks the game's listeners in the registry's order.
        mClock.registerListener(Mgr::getEventMgr(), AIMgr::REFRESH_RATE, true);
        mClock.registerListener(Mgr::getGameMgr(), AIMgr::REFRESH_RATE, true);
        mClock.registerListener(&driver(), AIMgr::REFRESH_RATE, true);
    }
    void TearDown() override {
        mClock.init();
        StateFixture::TearDown();
    }

    static int32_t phase() { return phaseMgr().getCurrentPhase(); }

    // One clock pass; which seat the driver served in it (-1 for the idle tick), and in which
    // phase.
    struct Served {
        int32_t seat;
        int32_t phase;
    };
    Served pass() {
        const Served served{AIMgr::getPlayerNum() < players().getNumPlayers() ? AIMgr::getPlayerNum() : -1, phase()};
        iotest::LogCapture quiet;
        mClock.runPass(mNow += AIMgr::REFRESH_RATE);
        return served;
    }
    // Passes until the phase is reached (at most limit).
    void runUntil(int32_t target, int limit = 400) {
        for (int i = 0; i < limit && phase() != target; ++i) {
            pass();
            if (phase() != target) script();
        }
        ASSERT_EQ(phase(), target);
    }

    // What the placement and the bids of the computer player would hand in.
    static void script() {
        const int32_t p = phase();
        for (int32_t seat = 0; seat < players().getNumPlayers() && phase() == p; ++seat) {
            if (!phaseMgr().isPlayerActive(seat)) continue;
            iotest::LogCapture quiet;
            switch (p) {
                case QLZPhases::INITIAL_PLACEMENT:
                    place(seat);
                    inject(QLZRules::PLACEMENT_COMPLETE, seat);
                    break;
                case QLZPhases::BID_IDEA: inject(QLZRules::SUBMIT_IDEA_BID, seat, 0); break;
                case QLZPhases::IDEA_RESULTS: inject(QLZRules::IDEA_PROCEED, seat); break;
                case QLZPhases::BID_COMPANY: inject(QLZRules::SUBMIT_COMP_BID, seat, -1); break;
                default: break;
            }
        }
    }
    static void inject(int32_t id, int32_t seat, std::optional<int32_t> value = std::nullopt) {
        Mgr::getGameMgr()->injectGameEvent(eventOf(id, seat, value));
    }
    static void place(int32_t seat) {
        const QLZState::PlacementMask home = state().getPlacementInfo(seat);
        for (vrk::ge::Company* company : corp(seat).getCompVector()) {
            bool placed = false;
            for (int32_t x = 0; x < QLZState::GRID_SIZE && !placed; ++x)
                for (int32_t y = 0; y < QLZState::GRID_SIZE && !placed; ++y)
                    placed = home[static_cast<size_t>(x)][static_cast<size_t>(y)] &&
                             state().placeCompany(seat, x, y, company);
        }
    }
    static statetest::Bytes save() {
        iotest::LogCapture quiet;
        bool failed = true;
        statetest::Bytes b = bytesOf([](auto& out) { Mgr::saveGameState(out); }, &failed);
        EXPECT_FALSE(failed);
        return b;
    }

    vrk::ge::ClockMgr mClock;
    int64_t mNow = 0;
};

TEST_F(ComputerGameTest, SixComputerSeatsSetUpOnceThenPlanAndSubmitEveryRound) {
    statetest::EventLog events;
    runUntil(QLZPhases::INITIAL_PLACEMENT);
    std::map<int32_t, std::array<int, SEATS>> sent;
    {
        iotest::LogCapture quiet;
        for (const auto& e : events.local())
            if (e.input && e.sender >= 0 && e.sender < SEATS) ++sent[e.id][static_cast<size_t>(e.sender)];
    }
    const std::array<int, SEATS> once = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(sent[QLZRules::SELECT_CEO_COMPLETE], once);
    EXPECT_EQ(sent[QLZRules::CORP_SETUP_COMPLETE], once);
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        EXPECT_TRUE(ai(seat).mSetup);
        EXPECT_GT(corp(seat).getNumCompanies(), 0);
        EXPECT_EQ(data(seat).mPlanningStatus, AIBrain::SET_CONCERNS);
    }

    // A save after the set-up loads back and saves byte for byte the same.
    const statetest::Bytes saved = save();
    {
        iotest::LogCapture quiet;
        ASSERT_TRUE(Mgr::loadGameState(saved));
    }
    EXPECT_EQ(save(), saved);

    // The first round (with no human left the game ends at its win check): every live seat
    // submits within its first four turns of service in the phase, and its planning is
    // re-armed once the orders were processed.
    {
        runUntil(QLZPhases::ORDER_SUBMISSION);
        std::array<int, SEATS> served{};
        std::array<int, SEATS> servedAtSubmission{};
        while (phase() == QLZPhases::ORDER_SUBMISSION && mNow < 1000000) {
            const Served s = pass();
            if (s.seat >= 0 && s.phase == QLZPhases::ORDER_SUBMISSION) {
                ++served[static_cast<size_t>(s.seat)];
                if (ai(s.seat).mData && data(s.seat).mPlanningStatus == AIBrain::COMPLETE &&
                    servedAtSubmission[static_cast<size_t>(s.seat)] == 0)
                    servedAtSubmission[static_cast<size_t>(s.seat)] = served[static_cast<size_t>(s.seat)];
            }
        }
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            if (players().getPlayer(seat)->mIsZombie) continue;
            EXPECT_EQ(servedAtSubmission[static_cast<size_t>(seat)], 4) << "seat " << seat;
        }
        runUntil(QLZPhases::EVENT_GEN);
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            if (!players().getPlayer(seat)->mIsZombie) {
                EXPECT_EQ(data(seat).mPlanningStatus, AIBrain::SET_CONCERNS) << "seat " << seat;
            }
        }
    }
}

}  // namespace
