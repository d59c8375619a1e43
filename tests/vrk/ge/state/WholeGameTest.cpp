#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/Node.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

using platform::Value;
using vrk::ge::Company;
using vrk::ge::CompanyConstants;
using vrk::ge::Corporation;
using vrk::ge::Mgr;
using vrk::ge::Order;
using vrk::ge::OrderSet;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::event::GameEvent;

namespace {

constexpr int32_t RIVAL = 5;
constexpr int32_t COMPANIES = 3;

// A single-player game of the built-in scenario played from CREATE_GAME to its end on the
// host: this machine's seat and the computer seats are scripted, each acting in every
// input phase in which it is still to act, as the screens and the computer players would;
// the clock's ticks run the engine.
class WholeGameTest : public statetest::StateFixture {
protected:
    static vrk::ge::PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }
    static bool inject(const std::shared_ptr<GameEvent>& e) { return Mgr::getGameMgr()->injectGameEvent(e); }
    static bool submit(int32_t id, int32_t seat, std::optional<int32_t> i = std::nullopt, const Value& v = Value()) {
        return inject(eventOf(id, seat, i, v));
    }

    // The seat's part of the corporations' set-up: its companies founded and handed in.
    static void setUpCorporation(int32_t seat) {
        for (int32_t i = 0; i < COMPANIES; ++i) ASSERT_TRUE(submit(QLZRules::CREATE_COMPANY, seat));
        Corporation& c = corp(seat);
        c.setName("Corp " + std::to_string(seat));
        c.setTicker("CO" + std::to_string(seat));
        for (Company* company : c.getCompanies()) {
            company->addDept(CompanyConstants::PRODUCT);
            company->addDept(CompanyConstants::MARKETING);
            company->addExecutive(makeExec(3).get());
        }
        ASSERT_TRUE(submit(QLZRules::CORP_SETUP_COMPLETE, seat, std::nullopt, Value(c.shared_from_this())));
    }

    // The seat's companies on the first cells of its home region that take them.
    static void place(int32_t seat) {
        const QLZState::PlacementMask home = state().getPlacementInfo(seat);
        for (Company* company : corp(seat).getCompVector()) {
            bool placed = false;
            for (int32_t x = 0; x < QLZState::GRID_SIZE && !placed; ++x)
                for (int32_t y = 0; y < QLZState::GRID_SIZE && !placed; ++y)
                    placed = home[static_cast<size_t>(x)][static_cast<size_t>(y)] &&
                             state().placeCompany(seat, x, y, company);
            EXPECT_TRUE(placed) << "seat " << seat;
        }
    }

    // What the seat hands in for the input phase.
    static void act(int32_t phase, int32_t seat) {
        switch (phase) {
            case QLZPhases::SELECT_CEO: EXPECT_TRUE(submit(QLZRules::SELECT_CEO_COMPLETE, seat)); break;
            case QLZPhases::CORP_SETUP: setUpCorporation(seat); break;
            case QLZPhases::INITIAL_PLACEMENT:
                place(seat);
                if (seat == RIVAL) {
                    // The computer player breaks the rival up as soon as it stands.
                    corp(RIVAL).getNetwork()->comp->removeExecutive();
                    state().shatterCorp(RIVAL);
                }
                EXPECT_TRUE(submit(QLZRules::PLACEMENT_COMPLETE, seat));
                break;
            case QLZPhases::ORDER_SUBMISSION: {
                auto set = std::make_shared<OrderSet>();
                for (Company* company : corp(seat).getCompanies()) {
                    if (!company->getExecutive()) continue;
                    auto o = std::make_shared<Order>(Order::CORPORATE_PR);
                    o->mExecId = company->getExecutive()->getID();
                    o->mTargetCompId = company->getID();
                    o->mParams->addWithKey(Value("numPct"), 5);
                    set->addOrder(o);
                }
                EXPECT_TRUE(submit(QLZRules::SUBMIT_ORDERS, seat, std::nullopt, Value(set)));
                break;
            }
            case QLZPhases::BID_IDEA: EXPECT_TRUE(submit(QLZRules::SUBMIT_IDEA_BID, seat, 10 * (seat + 1))); break;
            case QLZPhases::IDEA_RESULTS: EXPECT_TRUE(submit(QLZRules::IDEA_PROCEED, seat)); break;
            case QLZPhases::BID_COMPANY: EXPECT_TRUE(submit(QLZRules::SUBMIT_COMP_BID, seat, -1)); break;
            default: break;
        }
    }

    static bool isInputPhase(int32_t phase) {
        switch (phase) {
            case QLZPhases::SELECT_CEO:
            case QLZPhases::CORP_SETUP:
            case QLZPhases::INITIAL_PLACEMENT:
            case QLZPhases::ORDER_SUBMISSION:
            case QLZPhases::BID_IDEA:
            case QLZPhases::IDEA_RESULTS:
            case QLZPhases::BID_COMPANY: return true;
            default: return false;
        }
    }

    // CREATE_GAME, START_GAME, then every seat acts in each input phase it is still to act
    // in and the clock ticks the rest, until the game rests.
    static void play() {
        ASSERT_TRUE(inject(GameEvent::create(GameEvent::CREATE_GAME)));
        corp(RIVAL).setEvilSoft(true);  // the computer player takes the rival's seat
        ASSERT_TRUE(inject(GameEvent::create(GameEvent::START_GAME)));
        ASSERT_EQ(phases().getCurrentPhase(), QLZPhases::SELECT_CEO);
        for (int step = 0; step < 20000 && phases().getCurrentPhase() != PhaseMgr::NO_PHASE; ++step) {
            const int32_t phase = phases().getCurrentPhase();
            bool acted = false;
            if (isInputPhase(phase)) {
                for (int32_t seat = 0; seat < Mgr::getPlayerMgr()->getNumPlayers() && phases().getCurrentPhase() == phase;
                     ++seat) {
                    if (!phases().isPlayerActive(seat)) continue;
                    act(phase, seat);
                    acted = true;
                }
            }
            if (!acted) rules().animate();
            ASSERT_FALSE(testing::Test::HasFatalFailure());
        }
    }
};

TEST_F(WholeGameTest, TheHostPlaysTheScenarioFromItsCreationToItsEndAndRests) {
    statetest::EventLog events;
    iotest::LogCapture log;
    play();
    const std::string text = log.text();

    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
    // Ended by a win or by the turn limit, announced once.
    const int32_t rounds = phases().getCurrentRound();
    EXPECT_LE(rounds, state().getTurnLimit());
    EXPECT_EQ(statetest::EventLog::count(events.local(), GameEvent::GAME_OVER), 1);
    EXPECT_TRUE(Mgr::getPlayerMgr()->getPlayer(RIVAL)->mIsZombie);
    EXPECT_FALSE(state().getStartups().empty());  // the rival's companies
    EXPECT_EQ(static_cast<int32_t>(state().getHistoryInfo().size()), rounds + 1);  // and the one before the first

    // Every round's engine phases, each opened and closed, in the round's order.
    static const std::regex line("QLZRules:([A-Z_]+ (IN|OUT))\n");
    std::vector<std::string> lines;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        lines.push_back((*it)[1]);
    const std::vector<std::string> round = {"ORDER_MODIFICATION IN", "ORDER_MODIFICATION OUT", "ORDER_PROCESSING IN",
                                            "ORDER_PROCESSING OUT",   "EVENT_GEN IN",           "EVENT_GEN OUT",
                                            "HAZARDS IN",             "HAZARDS OUT",            "CORP_OPS IN",
                                            "CORP_OPS OUT",           "STOCK IN",               "STOCK OUT",
                                            "UPDATE IN",              "UPDATE OUT"};
    std::vector<std::string> expected;
    for (int32_t r = 0; r < rounds; ++r) expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(log.count("Startup placement "), 1);
    EXPECT_EQ(log.count("Exception"), 0);

    // The game rests.
    for (int i = 0; i < 60; ++i) rules().animate();
    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
}

}  // namespace
