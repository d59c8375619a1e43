#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AIFixture.h"
#include "support/Golden.h"
#include "support/ShippedStrings.h"
#include "support/SoakDepth.h"
#include "support/WatchedGame.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Corporation.h"
#include "vrk/ge/DiplomacyObject.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Headline.h"
#include "vrk/ge/HistoryObject.h"
#include "vrk/ge/OrderSet.h"
#include "vrk/ge/Proposal.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIDiplomacy.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/AISetup.h"
#include "vrk/ge/ai/AISetupSource.h"
#include "vrk/ge/ai/Recon.h"

using platform::Value;
using vrk::ge::DiplomacyObject;
using vrk::ge::Mgr;
using vrk::ge::Proposal;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::ai::AIBrain;
using vrk::ge::ai::AIDiplomacy;
using vrk::ge::ai::AIGoal;
using vrk::ge::ai::AIMgr;
using vrk::ge::ai::AISetup;
using vrk::ge::ai::AISetupSource;
using vrk::ge::ai::QLZAIPData;
using vrk::ge::event::GameEvent;

namespace {

constexpr int32_t SEATS = 6;

// A single-player game of the built-in scenario on the creator, every seat played by the
// computer in the set-up style of the parameter ("ai_setting"; the template style with the
// shipped templates), run by passes of the clock 100 ms apart.
class ComputerGameTest : public statetest::StateFixture,
                         public aitest::AISeats,
                         public testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        session().putParameter("ai_setting", style());
        std::ifstream templates(test::testsPath("../assets/placement/templates.txt"));
        AISetup::setSetupList(AISetupSource::parse(templates, "templates.txt"));
        iotest::LogCapture quiet;
        ASSERT_TRUE(Mgr::getGameMgr()->injectGameEvent(GameEvent::create(GameEvent::CREATE_GAME)));
        beforeStart();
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
        mStartup.reset();
        AISetup::purgeSetupInfo();
        StateFixture::TearDown();
    }

    // Between the game's creation and its start.
    virtual void beforeStart() {}
    // The set-up style of the game ("ai_setting").
    virtual int32_t style() const { return GetParam(); }

    static int32_t phase() { return phaseMgr().getCurrentPhase(); }

    // What this machine's human player hands in when the phase waits for it: empty orders, no
    // bids.
    static void humanStep() {
        const vrk::ge::PhaseMgr& phases = *Mgr::getPhaseMgr();
        if (!phases.isPlayerActive(0)) return;
        std::shared_ptr<GameEvent> e;
        switch (phases.getCurrentPhase()) {
            case QLZPhases::ORDER_SUBMISSION:
                e = eventOf(QLZRules::SUBMIT_ORDERS, 0, std::nullopt, Value(std::make_shared<vrk::ge::OrderSet>()));
                break;
            case QLZPhases::BID_IDEA: e = eventOf(QLZRules::SUBMIT_IDEA_BID, 0, 0); break;
            case QLZPhases::IDEA_RESULTS: e = eventOf(QLZRules::IDEA_PROCEED, 0); break;
            case QLZPhases::BID_COMPANY: e = eventOf(QLZRules::SUBMIT_COMP_BID, 0, -1); break;
            default: return;
        }
        iotest::LogCapture quiet;
        Mgr::getGameMgr()->injectGameEvent(e);
    }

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
        mLog += quiet.text();
        return served;
    }
    // Passes until the phase is reached (at most limit).
    void runUntil(int32_t target, int limit = 400) {
        for (int i = 0; i < limit && phase() != target; ++i) pass();
        ASSERT_EQ(phase(), target);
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
    std::shared_ptr<vrk::ge::Company> mStartup;
    // What the clock passes logged.
    std::string mLog;
};

TEST_P(ComputerGameTest, SixComputerSeatsSetUpOnceThenPlanAndSubmitEveryRound) {
    statetest::EventLog events;
    runUntil(QLZPhases::INITIAL_PLACEMENT);
    // What each seat handed in, and how often the game was over.
    std::map<int32_t, std::array<int, SEATS>> sent;
    int gameOver = 0;
    const auto collect = [&] {
        iotest::LogCapture quiet;
        for (const auto& e : events.local()) {
            if (e.input && e.sender >= 0 && e.sender < SEATS) ++sent[e.id][static_cast<size_t>(e.sender)];
            gameOver += e.id == GameEvent::GAME_OVER;
        }
    };
    collect();
    const std::array<int, SEATS> once = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(sent[QLZRules::SELECT_CEO_COMPLETE], once);
    EXPECT_EQ(sent[QLZRules::CORP_SETUP_COMPLETE], once);
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        EXPECT_TRUE(ai(seat).mSetup);
        EXPECT_GT(corp(seat).getNumCompanies(), 0);
        EXPECT_EQ(data(seat).mPlanningStatus, AIBrain::SET_CONCERNS);
        // The template style keeps the template its departments came from.
        EXPECT_EQ(data(seat).mSetup != nullptr, GetParam() != 0) << "seat " << seat;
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
        // A startup with two ideas to sell opens the idea bidding after the orders.
        mStartup = makeCompany({vrk::ge::CompanyConstants::PRODUCT});
        state().changeToStartup(mStartup.get());
        mStartup->addIdea(true);
        mStartup->addIdea(true);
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
        std::set<int32_t> visited;
        for (int i = 0; i < 400 && phase() != QLZPhases::EVENT_GEN; ++i) visited.insert(pass().phase);
        ASSERT_EQ(phase(), QLZPhases::EVENT_GEN);
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            if (!players().getPlayer(seat)->mIsZombie) {
                EXPECT_EQ(data(seat).mPlanningStatus, AIBrain::SET_CONCERNS) << "seat " << seat;
            }
        }
        // On to the win check, which ends the game.
        for (int i = 0; i < 2000 && phase() != vrk::ge::PhaseMgr::NO_PHASE && !phaseMgr().isGameOver(); ++i)
            visited.insert(pass().phase);
        for (int i = 0; i < 20; ++i) pass();
        collect();
        EXPECT_EQ(gameOver, 1);

        // Each seat placed its companies once; in the bidding phases the round went through,
        // every seat still playing answered once.
        EXPECT_EQ(sent[QLZRules::PLACEMENT_COMPLETE], once);
        EXPECT_TRUE(visited.count(QLZPhases::BID_IDEA));
        EXPECT_TRUE(visited.count(QLZPhases::IDEA_RESULTS));
        for (const auto& [p, answer] : {std::pair{QLZPhases::BID_IDEA, QLZRules::SUBMIT_IDEA_BID},
                                        std::pair{QLZPhases::IDEA_RESULTS, QLZRules::IDEA_PROCEED}}) {
            if (!visited.count(p)) continue;
            for (int32_t seat = 0; seat < SEATS; ++seat) {
                if (players().getPlayer(seat)->mIsZombie) continue;
                EXPECT_EQ(sent[answer][static_cast<size_t>(seat)], 1) << "phase " << p << ", seat " << seat;
            }
        }
    }
}

TEST_P(ComputerGameTest, EveryLiveSeatAssessesItsSituationInTheRound) {
    runUntil(QLZPhases::ORDER_SUBMISSION);
    constexpr int32_t STALE = -999;
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        QLZAIPData& d = data(seat);
        d.mMyStrength = STALE;
        d.mBigThreatIdx = STALE;
        for (auto& o : d.mOppData) o.mStrength = o.mConflictRating = STALE;
    }
    mLog.clear();
    while (phase() == QLZPhases::ORDER_SUBMISSION && mNow < 1000000) pass();

    EXPECT_EQ(mLog.find("Exception caught in ordersPhase()"), std::string::npos) << mLog;
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        if (players().getPlayer(seat)->mIsZombie) continue;
        const QLZAIPData& d = data(seat);
        for (const auto& c : d.mRecon->mConcerns) {
            EXPECT_GE(c.mValue, -10) << "seat " << seat;
            EXPECT_LE(c.mValue, 10) << "seat " << seat;
        }
        EXPECT_NE(d.mMyStrength, STALE) << "seat " << seat;
        EXPECT_GE(d.mBigThreatIdx, -1) << "seat " << seat;
        EXPECT_LT(d.mBigThreatIdx, SEATS) << "seat " << seat;
        EXPECT_NE(d.mBigThreatIdx, seat) << "seat " << seat;
        for (int32_t p = 0; p < SEATS; ++p) {
            const auto& o = d.mOppData[static_cast<size_t>(p)];
            EXPECT_EQ(o.mStrength == STALE, p == seat) << "seat " << seat << " about " << p;
            EXPECT_EQ(o.mConflictRating == STALE, p == seat) << "seat " << seat << " about " << p;
        }
    }
}

TEST_P(ComputerGameTest, BesideAHumanSeatTheComputerSeatsSubmitAndAreReArmedEveryRound) {
    // Seat 0 is the human player of this machine, played by the test: with a human left, the
    // game goes on past its win checks.
    constexpr int32_t HUMAN = 0;
    constexpr int ROUNDS = 3;
    players().getPlayer(HUMAN)->mIsAI = false;
    const auto hand = [](int32_t id, std::optional<int32_t> value = std::nullopt, const Value& object = Value()) {
        Mgr::getGameMgr()->injectGameEvent(eventOf(id, HUMAN, value, object));
    };
    // What the human hands in when the phase waits for it: in the set-up a chief executive and
    // one company placed on the first free tile of its home region; later humanStep's.
    const auto human = [&] {
        if (!phaseMgr().isPlayerActive(HUMAN)) return;
        const int32_t now = phase();
        if (now != QLZPhases::SELECT_CEO && now != QLZPhases::CORP_SETUP && now != QLZPhases::INITIAL_PLACEMENT) {
            humanStep();
            return;
        }
        iotest::LogCapture quiet;
        switch (now) {
            case QLZPhases::SELECT_CEO: hand(QLZRules::SELECT_CEO_COMPLETE); break;
            case QLZPhases::CORP_SETUP:
                hand(QLZRules::CREATE_COMPANY);
                hand(QLZRules::CORP_SETUP_COMPLETE, std::nullopt, Value(corp(HUMAN).shared_from_this()));
                break;
            case QLZPhases::INITIAL_PLACEMENT: {
                const QLZState::PlacementMask home = state().getPlacementInfo(HUMAN);
                for (vrk::ge::Company* company : corp(HUMAN).getCompVector()) {
                    bool placed = false;
                    for (int32_t x = 0; x < QLZState::GRID_SIZE && !placed; ++x)
                        for (int32_t y = 0; y < QLZState::GRID_SIZE && !placed; ++y)
                            placed = home[static_cast<size_t>(x)][static_cast<size_t>(y)] &&
                                     state().placeCompany(HUMAN, x, y, company);
                }
                hand(QLZRules::PLACEMENT_COMPLETE);
                break;
            }
            default: break;
        }
    };
    const auto until = [&](int32_t target) {
        for (int i = 0; i < 2000 && phase() != target; ++i) {
            pass();
            human();
        }
        ASSERT_EQ(phase(), target);
    };

    for (int round = 1; round <= ROUNDS; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(until(QLZPhases::ORDER_SUBMISSION));
        EXPECT_EQ(phaseMgr().getCurrentRound(), round);
        // Every computer seat still playing (the rival's corporation is broken up at the
        // placement) submits on its fourth turn of service in the phase.
        std::vector<int32_t> playing;
        for (int32_t seat = HUMAN + 1; seat < SEATS; ++seat)
            if (phaseMgr().isPlayerActive(seat)) playing.push_back(seat);
        EXPECT_EQ(playing.size(), SEATS - 2u);
        std::array<int, SEATS> served{};
        std::array<int, SEATS> submittedAt{};
        while (phase() == QLZPhases::ORDER_SUBMISSION && mNow < 10000000) {
            const Served s = pass();
            if (s.seat > HUMAN && s.phase == QLZPhases::ORDER_SUBMISSION) {
                const auto seat = static_cast<size_t>(s.seat);
                ++served[seat];
                if (submittedAt[seat] == 0 && !phaseMgr().isPlayerActive(s.seat)) submittedAt[seat] = served[seat];
            }
            human();
        }
        for (int32_t seat : playing) EXPECT_EQ(submittedAt[static_cast<size_t>(seat)], 4) << "seat " << seat;
        // Re-armed once the orders were processed.
        ASSERT_NO_FATAL_FAILURE(until(QLZPhases::EVENT_GEN));
        for (int32_t seat : playing)
            EXPECT_EQ(data(seat).mPlanningStatus, AIBrain::SET_CONCERNS) << "seat " << seat;
    }
}

// What the deal steps of a game came to: per seat the offers and counter-offers it was
// handed and the answers it gave, the computer seats' own new offers, and the log lines of
// steps that went wrong.
struct DealCount {
    std::array<int, SEATS> offered{};
    std::array<int, SEATS> answered{};
    int overtures = 0;
    int human = 0;
    int contracts = 0;
    int failures = 0;

    void see(const std::vector<statetest::EventLog::Seen>& seen) {
        for (const auto& e : seen) {
            if (e.id != QLZRules::DIPLOMACY || !e.input || !e.payloadInt) continue;
            const auto deal = e.payload.tryAs<DiplomacyObject>();
            ASSERT_NE(deal, nullptr);
            const int32_t mover = *e.payloadInt;
            const int32_t a = deal->getProposal(DiplomacyObject::FROM)->mSrcPlayerIdx;
            const int32_t b = deal->getProposal(DiplomacyObject::TO)->mSrcPlayerIdx;
            const int32_t other = mover == a ? b : a;
            const bool offer = deal->mAgreeValue == DiplomacyObject::INITIAL_OFFER || deal->mAgreeValue == DiplomacyObject::COUNTER;
            if (offer) ++offered[static_cast<size_t>(other)];
            if (deal->mAgreeValue != DiplomacyObject::INITIAL_OFFER) ++answered[static_cast<size_t>(mover)];
            if (deal->mAgreeValue == DiplomacyObject::INITIAL_OFFER) ++(mover == 0 ? human : overtures);
            contracts += deal->mAgreeValue == DiplomacyObject::CONTRACT;
        }
    }
    void read(iotest::LogCapture& log) {
        for (const char* line : {"Failed condition(s) in QLZRules.diplomacy()", "respondToOffer()", "newProposal() Exception",
                                 "Exception in buildGive()", "Exception caught in buildNewOffer()", "contractXfer():"})
            failures += log.count(line);
    }
};

TEST_P(ComputerGameTest, FiveComputerSeatsAnswerEveryDealOfferedToThemAndTheRulesTakeEveryStep) {
    statetest::EventLog events;
    runUntil(QLZPhases::ORDER_SUBMISSION);
    // From here seat 0 is this machine's human player: it hands in empty orders, bids
    // nothing and offers a computer seat a deal each round. The computer seats make their
    // overtures once a round, at the start of the order submission, one after the other as
    // the driver serves them, a turn of the driver apart.
    players().getPlayer(0)->mIsAI = false;
    vrk::ge::QLZStateProbe::instantWin(state()) = QLZState::NONE;  // the rounds are played out
    for (int32_t seat = 1; seat < SEATS; ++seat) data(seat).mDiplomacy = 10;
    DealCount deals;
    const int ROUNDS = 10;
    for (int round = 0; round < ROUNDS && phase() == QLZPhases::ORDER_SUBMISSION; ++round) {
        SCOPED_TRACE(round);
        {
            iotest::LogCapture log;
            for (int32_t seat = 1; seat < SEATS; ++seat) {
                if (players().isStillInGame(seat)) AIDiplomacy::overtures(seat);
                for (int i = 0; i < SEATS + 1; ++i) {
                    mClock.runPass(mNow += AIMgr::REFRESH_RATE);
                    deals.see(events.local());
                }
            }
            const int32_t partner = 1 + round % (SEATS - 1);
            auto deal = std::make_shared<DiplomacyObject>();
            deal->init();
            auto term = [](int32_t actor, int32_t target, int16_t action, bool agreesTo, int16_t value) {
                auto p = std::make_shared<Proposal>();
                p->mSrcPlayerIdx = static_cast<int8_t>(actor);
                p->mDestPlayerIdx = static_cast<int8_t>(target);
                p->mAction = action;
                p->mAgreesTo = agreesTo;
                p->mValue = value;
                p->mRounds = 2;
                return p;
            };
            // Cash only while the human can pay it.
            if (round % 2 == 0 && corp(0).howMuchCanISpend() >= 500) {
                deal->setProposal(term(0, partner, Proposal::TRANSFER_CASH, true, 500), DiplomacyObject::FROM);
                deal->setProposal(term(partner, 0, Proposal::LEGAL_ATTACK, false, 0), DiplomacyObject::TO);
            } else {
                deal->setProposal(term(0, partner, Proposal::CRIMINAL_ATTACK, false, 0), DiplomacyObject::FROM);
                deal->setProposal(term(partner, 0, Proposal::HACKER_ATTACK, false, 0), DiplomacyObject::TO);
            }
            deal->mRound = 2;
            if (players().isStillInGame(partner)) AIDiplomacy::sendDeal(deal, 0);
            deals.see(events.local());
            deals.read(log);
        }
        // The round runs to the next order submission, where the human hands in nothing yet:
        // the next round starts with the overtures.
        bool left = false;
        for (int i = 0; i < 2000; ++i) {
            left = left || phase() != QLZPhases::ORDER_SUBMISSION;
            {
                iotest::LogCapture log;
                mClock.runPass(mNow += AIMgr::REFRESH_RATE);
                deals.see(events.local());
                deals.read(log);
            }
            if (left && phase() == QLZPhases::ORDER_SUBMISSION) break;
            humanStep();
        }
    }
    EXPECT_GT(deals.human, 0);
    EXPECT_GT(deals.overtures, 0);
    EXPECT_GT(deals.contracts, 0);
    EXPECT_EQ(phaseMgr().getCurrentRound(), 1 + ROUNDS);
    EXPECT_EQ(deals.failures, 0);
    int offeredToComputers = 0;
    for (int32_t seat = 1; seat < SEATS; ++seat) {
        EXPECT_EQ(deals.answered[static_cast<size_t>(seat)], deals.offered[static_cast<size_t>(seat)]) << "seat " << seat;
        offeredToComputers += deals.offered[static_cast<size_t>(seat)];
    }
    EXPECT_GE(offeredToComputers, deals.human);
}

TEST_P(ComputerGameTest, EveryLiveSeatWeighsItsGoalsAndPlansWithinItsOrderSlots) {
    runUntil(QLZPhases::ORDER_SUBMISSION);
    mLog.clear();
    int32_t planned = 0;
    while (phase() == QLZPhases::ORDER_SUBMISSION && mNow < 1000000) {
        std::array<int32_t, SEATS> status{}, plans{}, slots{};
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            status[static_cast<size_t>(seat)] = data(seat).mPlanningStatus;
            plans[static_cast<size_t>(seat)] = static_cast<int32_t>(data(seat).mPlans.size());
            slots[static_cast<size_t>(seat)] = corp(seat).getNumOrders();
        }
        pass();
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            const auto s = static_cast<size_t>(seat);
            if (status[s] != AIBrain::MAKE_PLANS || data(seat).mPlanningStatus != AIBrain::SET_ORDERS) continue;
            ++planned;
            EXPECT_LE(static_cast<int32_t>(data(seat).mPlans.size()) - plans[s], std::max(slots[s], 0))
                << "seat " << seat;
        }
    }
    EXPECT_GT(planned, 0);
    EXPECT_EQ(mLog.find("Exception caught in ordersPhase()"), std::string::npos) << mLog;
    EXPECT_EQ(mLog.find("setPlans() Exception"), std::string::npos) << mLog;
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        if (players().getPlayer(seat)->mIsZombie) continue;
        const QLZAIPData& d = data(seat);
        for (const auto& g : d.mGoals) {
            EXPECT_GE(g->getPriority(), AIGoal::MIN_PRIORITY) << "seat " << seat;
            EXPECT_LE(g->getPriority(), AIGoal::MAX_PRIORITY) << "seat " << seat;
        }
        for (const auto& plan : d.mPlans) {
            EXPECT_NE(plan->mGoalType, AIGoal::NO_GOAL) << "seat " << seat;
            for (const auto& a : plan->mActions) EXPECT_GE(a->getTurn(), 0) << "seat " << seat;
        }
    }
}

// A whole game of a fixed length, seeded, with names for the computer corporations.
class WholeComputerGameTest : public ComputerGameTest {
protected:
    static constexpr int32_t ROUNDS = 50;
    // A game in which the watching seat's corporation lasts the whole game.
    static constexpr int64_t SEED = 1;
    void beforeStart() override {
        test::addCorpNames();
        session().putParameter("rounds", ROUNDS);
        vrk::ge::QLZStateProbe::turnLimit(state()) = ROUNDS;
        Mgr::getGameMgr()->getDice()->setSeed(SEED);
    }

    // One pass of the clock with seat 0 standing for the player who watches.
    void watchedPass() {
        iotest::LogCapture quiet;
        test::watchedPass(mNow += AIMgr::REFRESH_RATE);
        mLog += quiet.text();
    }
};

TEST_P(WholeComputerGameTest, SixComputerSeatsPlayFiftyRoundsToTheEndGivingOrdersThatAreResolved) {
    statetest::EventLog events;
    runUntil(QLZPhases::ORDER_SUBMISSION);
    players().getPlayer(0)->mIsAI = false;
    vrk::ge::QLZStateProbe::instantWin(state()) = QLZState::NONE;

    // Per seat: the rounds it played and the rounds in which an order of its was resolved
    // (the order has its history record).
    std::array<int, SEATS> played{}, resolved{};
    std::array<std::vector<std::shared_ptr<vrk::ge::Order>>, SEATS> given;
    int32_t round = 0;
    const auto judge = [&] {
        for (int32_t seat = 0; seat < SEATS; ++seat) {
            auto& orders = given[static_cast<size_t>(seat)];
            if (std::any_of(orders.begin(), orders.end(), [](const auto& o) { return o->getHistoryObject() != nullptr; }))
                ++resolved[static_cast<size_t>(seat)];
            orders.clear();
        }
    };
    int gameOver = 0;
    const auto countGameOver = [&] {
        iotest::LogCapture quiet;
        for (const auto& e : events.local()) gameOver += e.id == GameEvent::GAME_OVER;
    };
    for (int i = 0; i < 200000 && phase() != vrk::ge::PhaseMgr::NO_PHASE && !phaseMgr().isGameOver(); ++i) {
        if (phase() == QLZPhases::ORDER_SUBMISSION) {
            if (phaseMgr().getCurrentRound() != round) {
                judge();
                round = phaseMgr().getCurrentRound();
                for (int32_t seat = 0; seat < SEATS; ++seat)
                    played[static_cast<size_t>(seat)] += phaseMgr().isPlayerActive(seat) ? 1 : 0;
            }
            // What each seat has handed in so far this round.
            for (int32_t seat = 0; seat < SEATS; ++seat) {
                auto& orders = given[static_cast<size_t>(seat)];
                const vrk::ge::OrderSet& set = *data(seat).mOrders;
                orders.clear();
                for (int32_t k = 0; k < set.getNumOrders(); ++k) orders.push_back(set.getOrderAt(k));
            }
        }
        watchedPass();
        countGameOver();
    }
    judge();
    for (int i = 0; i < 20; ++i) watchedPass();
    countGameOver();

    EXPECT_EQ(gameOver, 1);
    EXPECT_EQ(round, ROUNDS);
    // An executive acting on his own initiative who finds no target logs why and gives no
    // order: that is play, not a failure.
    std::istringstream lines(mLog);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Exception") != std::string::npos && line.find("generateOrder() ") == std::string::npos)
            ADD_FAILURE() << line;
    }
    for (int32_t seat = 0; seat < SEATS; ++seat) {
        if (players().getPlayer(seat)->mIsZombie) continue;
        const auto s = static_cast<size_t>(seat);
        EXPECT_GT(2 * resolved[s], played[s]) << "seat " << seat << ": orders resolved in " << resolved[s] << " of "
                                              << played[s] << " rounds";
    }
}

// Whole games of six computer seats (one watched), seeded one after another and played to
// their end (the turn limit, or the watched seat's corporation gone), in the three set-up
// styles in turn.
class SeededComputerGamesTest : public WholeComputerGameTest {
protected:
    void beforeStart() override {
        WholeComputerGameTest::beforeStart();
        session().putParameter("rounds", mRounds);
        vrk::ge::QLZStateProbe::turnLimit(state()) = mRounds;
        Mgr::getGameMgr()->getDice()->setSeed(mSeed);
    }
    int32_t style() const override { return static_cast<int32_t>(mSeed % 3); }

    // The game of the seed, from the start of its first round.
    void newGame(int64_t seed) {
        TearDown();
        mSeed = seed;
        SetUp();
    }

    using Orders = std::vector<std::shared_ptr<vrk::ge::Order>>;
    // Plays on to the game's end from the round given. At the start of each later round, and
    // at the end, roundDone gets the orders that the seats handed in the round before (by
    // then resolved); afterPass follows each pass of the clock. Answers the last round.
    int32_t playOn(int32_t round, const std::function<void(const Orders&)>& roundDone,
                   const std::function<void()>& afterPass = [] {}) {
        Orders given;
        for (int i = 0; i < 400000 && phase() != vrk::ge::PhaseMgr::NO_PHASE && !phaseMgr().isGameOver(); ++i) {
            if (phase() == QLZPhases::ORDER_SUBMISSION && phaseMgr().getCurrentRound() != round) {
                roundDone(given);
                given.clear();
                round = phaseMgr().getCurrentRound();
            }
            if (phase() == QLZPhases::ORDER_SUBMISSION) {
                // What each seat has handed in so far this round.
                given.clear();
                for (int32_t seat = 0; seat < SEATS; ++seat) {
                    const vrk::ge::OrderSet& set = *data(seat).mOrders;
                    for (int32_t k = 0; k < set.getNumOrders(); ++k) given.push_back(set.getOrderAt(k));
                }
            }
            iotest::LogCapture quiet;
            test::watchedPass(mNow += AIMgr::REFRESH_RATE);
            afterPass();
        }
        roundDone(given);
        return round;
    }

    int32_t mRounds = 100;
    int64_t mSeed = 1;
};

// A thousand rounds of seeded computer games (a quarter of them under the sanitizers): no
// order's resolution throws, and nothing else fails where the round's orders are processed.
TEST_F(SeededComputerGamesTest, AThousandRoundsResolveEveryOrderWithoutAnException) {
    constexpr int32_t MAX_GAMES = 100;
    constexpr int32_t WANTED = test::soakDepth(1000, 250);
    constexpr const char* CATCHES[] = {"Exception in processOrder()", "Exception in processOrderCategory()",
                                       "Exception in processIntelOrders()", "Exception in order proc phase"};
    int32_t rounds = 0;
    int caught = 0;
    std::string firstCaught;
    for (int32_t game = 0; game < MAX_GAMES && rounds < WANTED; ++game) {
        SCOPED_TRACE("seed " + std::to_string(game + 1));
        if (game > 0) newGame(game + 1);
        runUntil(QLZPhases::ORDER_SUBMISSION);
        players().getPlayer(0)->mIsAI = false;
        vrk::ge::QLZStateProbe::instantWin(state()) = QLZState::NONE;
        for (int i = 0; i < 400000 && phase() != vrk::ge::PhaseMgr::NO_PHASE && !phaseMgr().isGameOver(); ++i) {
            iotest::LogCapture log;
            test::watchedPass(mNow += AIMgr::REFRESH_RATE);
            for (const char* c : CATCHES) {
                const int n = log.count(c);
                if (n > 0 && firstCaught.empty()) firstCaught = log.text();
                caught += n;
            }
        }
        ASSERT_TRUE(phase() == vrk::ge::PhaseMgr::NO_PHASE || phaseMgr().isGameOver());
        rounds += phaseMgr().getCurrentRound();
    }
    EXPECT_GE(rounds, WANTED);
    EXPECT_EQ(caught, 0) << firstCaught.substr(0, 4000);
}

// Games of fixed seeds come out as they always did: the saved game at the start of every
// round and at the end, and the game's history (every headline published, and the record of
// every order that a seat handed in), each folded into one FNV-1a digest per game. A change
// that should leave the rules' behaviour alone must leave these alone; the digests were taken
// once idea bids counted up to what a corporation can spend, its debt limit included. The
// sanitizer builds play the first seed only.
TEST_F(SeededComputerGamesTest, FixedSeedsPlayTheSameGamesByteForByte) {
    // Seeds whose watched corporation lasts all 100 rounds, one of each set-up style first.
    struct Digests {
        int64_t seed;
        int32_t rounds;
        uint64_t saves;
        uint64_t history;
    };
    const Digests expected[] = {
        {16, 100, 0x768ddbc9e51b5bc8, 0x6188159a57464545},
        {18, 100, 0xa96cfcb580ef91f3, 0xdfaec6d0cefae9d1},
        {8, 100, 0xe3b0d885b2c8433e, 0x74a3f466f2025693},
        {25, 100, 0x6f5a1409fa9464fd, 0xea91e6e71c9ef704},
    };
    const auto fold = [](uint64_t& digest, const statetest::Bytes& bytes) {
        for (const uint8_t b : bytes) digest = (digest ^ b) * 0x100000001b3ULL;
    };
    constexpr uint64_t FNV_BASIS = 0xcbf29ce484222325ULL;
    for (const Digests& want : std::span(expected).first(test::soakDepth(std::size(expected), 1))) {
        SCOPED_TRACE("seed " + std::to_string(want.seed));
        if (want.seed != mSeed) newGame(want.seed);
        statetest::EventLog events;
        runUntil(QLZPhases::ORDER_SUBMISSION);
        players().getPlayer(0)->mIsAI = false;
        vrk::ge::QLZStateProbe::instantWin(state()) = QLZState::NONE;
        Digests got{want.seed, 0, FNV_BASIS, FNV_BASIS};
        const auto record = [&](const Orders& given) {
            {
                iotest::LogCapture quiet;
                for (const auto& e : events.local()) {
                    if (e.id == QLZRules::HEADLINE)
                        fold(got.history, bytesOf([&](auto& out) { serial().writeToStream(out, e.payload); }));
                }
            }
            for (const auto& order : given) {
                const auto h = order->getHistoryObject();
                fold(got.history, h ? bytesOf([&](auto& out) { h->write(out); }) : statetest::Bytes{0xff});
            }
            fold(got.saves, save());
        };
        got.rounds = playOn(got.rounds, record);
        EXPECT_EQ(got.rounds, want.rounds);
        EXPECT_EQ(got.saves, want.saves) << std::hex << "0x" << got.saves;
        EXPECT_EQ(got.history, want.history) << std::hex << "0x" << got.history;
    }
}

// Seeded games of the template style on the shipped templates: a key's templates give the
// headquarters a human-resources department or not, and the computer players recruit only
// with one.
class HiringComputerGameTest : public ComputerGameTest {
protected:
    static constexpr int32_t ROUNDS = 40;
    static constexpr int64_t SEEDS[] = {1, 2, 3, 4};
    void beforeStart() override {
        test::addCorpNames();
        session().putParameter("rounds", ROUNDS);
        vrk::ge::QLZStateProbe::turnLimit(state()) = ROUNDS;
        Mgr::getGameMgr()->getDice()->setSeed(mSeed);
    }
    int64_t mSeed = SEEDS[0];
};

TEST_P(HiringComputerGameTest, ComputerCorporationsSetUpHumanResourcesAndHire) {
    int withHR = 0;
    int hired = 0;
    for (const int64_t seed : SEEDS) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (seed != mSeed) {
            TearDown();
            mSeed = seed;
            SetUp();
        }
        statetest::EventLog events;
        runUntil(QLZPhases::ORDER_SUBMISSION);
        for (int32_t seat = 0; seat < SEATS; ++seat) withHR += corp(seat).getNumDepts(vrk::ge::CompanyConstants::HR) > 0;
        players().getPlayer(0)->mIsAI = false;
        vrk::ge::QLZStateProbe::instantWin(state()) = QLZState::NONE;
        for (int i = 0; i < 100000 && phase() != vrk::ge::PhaseMgr::NO_PHASE && !phaseMgr().isGameOver(); ++i) {
            iotest::LogCapture quiet;
            test::watchedPass(mNow += AIMgr::REFRESH_RATE);
            for (const auto& e : events.local()) {
                const auto h = e.id == QLZRules::HEADLINE ? e.payload.tryAs<vrk::ge::Headline>() : nullptr;
                hired += h && h->mEventId == vrk::ge::Headline::EXEC_HIRED;
            }
        }
    }
    EXPECT_GT(withHR, 0);
    EXPECT_GT(hired, 0);
}

// A seeded whole game with the game's own string tables: what the headlines dialog shows at
// the start of each round (every headline of the round before, title and body) and what
// the history of each order handed in says reads as written.
class ShippedTextsGameTest : public SeededComputerGamesTest {
protected:
    ShippedTextsGameTest() { mSeed = 16; }
    void beforeStart() override {
        SeededComputerGamesTest::beforeStart();
        vrk::ge::util::StrMgr::clear();
        ASSERT_TRUE(test::loadShippedStrings());
    }
    void TearDown() override {
        SeededComputerGamesTest::TearDown();
        vrk::ge::util::StrMgr::clear();
    }
};

TEST_F(ShippedTextsGameTest, EveryHeadlineAndHistoryRecordOfTheGameReadsClean) {
    using vrk::ge::Headline;
    using vrk::ge::HistoryObject;
    statetest::EventLog events;
    runUntil(QLZPhases::ORDER_SUBMISSION);
    players().getPlayer(0)->mIsAI = false;
    vrk::ge::QLZStateProbe::instantWin(state()) = QLZState::NONE;
    std::vector<std::shared_ptr<Headline>> news;
    std::set<int32_t> kinds;
    size_t records = 0;
    const auto read = [&](const Orders& given) {
        for (const auto& h : news) {
            kinds.insert(h->mEventId);
            for (const std::string& text : {h->titleToString(Headline::HEADLINE_TICKER),
                                            h->titleToString(Headline::HEADLINE_FULL), h->bodyToString()})
                EXPECT_TRUE(test::readsClean(text)) << "headline " << h->mEventId << ": \"" << text << "\"";
        }
        news.clear();
        for (const auto& order : given) {
            const auto record = order->getHistoryObject();
            if (!record) continue;
            ++records;
            for (int32_t mode : {HistoryObject::STRING_EXEC_RESUME, HistoryObject::STRING_COMPANY}) {
                const std::string text = record->toString(mode);
                EXPECT_TRUE(test::readsClean(text)) << "order " << int32_t{record->mOrderID} << ": \"" << text << "\"";
            }
        }
    };
    const int32_t last = playOn(phaseMgr().getCurrentRound(), read, [&] {
        for (const auto& e : events.local())
            if (auto h = e.id == QLZRules::HEADLINE ? e.payload.tryAs<Headline>() : nullptr) news.push_back(h);
    });
    EXPECT_EQ(last, mRounds);
    EXPECT_GE(kinds.size(), 10u) << "a game of few kinds of news";
    EXPECT_GT(records, 300u);
}

INSTANTIATE_TEST_SUITE_P(EachSetUpStyle, ComputerGameTest, testing::Values(0, 1, 2));
INSTANTIATE_TEST_SUITE_P(TemplateStyles, HiringComputerGameTest, testing::Values(1, 2));
INSTANTIATE_TEST_SUITE_P(EachSetUpStyle, WholeComputerGameTest, testing::Values(0, 1, 2));

}  // namespace
