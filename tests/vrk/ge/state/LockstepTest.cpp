/*
 * Tests that a client fed with the host's results reaches the host's state byte for byte, and that
 * those results leave the host as game events. The replay test plays both machines in one process:
 * it runs the phase once, keeps the state bytes and the serialized result table, then rebuilds the
 * world and feeds it the table. The sending tests put a recording conduit on the event manager
 * before the first send and decode what it caught. The last test covers percentage rounding and
 * the names a seat can draw.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/Company.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/Dept.h"
#include "vrk/ge/Order.h"
#include "vrk/ge/TraitConstants.h"
#include "vrk/ge/event/EventConduitImpl.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::CompanyConstants;
using vrk::ge::Mgr;
using vrk::ge::OrderSet;
using vrk::ge::QLZRules;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;
using vrk::ge::util::HashVector;

namespace {

// Keeps the bytes of every game event that the event manager hands to the network.
class Wire : public vrk::ge::event::EventConduitImpl {
public:
    // Receives queued events at a flush. The bytes are copied, so a test can decode them after the
    // manager is done with its own.
    bool processGameEvent(const Bytes& bytes, const Origin&) override {
        sent.push_back(bytes);
        return true;
    }
    // Kept apart from the queued events, so a test can tell whether a send waited for the flush.
    bool processGameEventImmediate(const Bytes& bytes, const Origin&) override {
        sentAtOnce.push_back(bytes);
        return true;
    }
    using EventConduitImpl::processGameEvent;
    std::vector<Bytes> sent;
    std::vector<Bytes> sentAtOnce;
};

class LockstepTest : public statetest::StateFixture {
protected:
    void TearDown() override {
        // The event manager got a bare pointer, so the conduit must be withdrawn before its owner
        // mWire destroys it. A test that did not call wire() has nothing to withdraw.
        if (mWire) Mgr::getEventMgr()->removeGameEventConduit(mWire.get());
        StateFixture::TearDown();
    }

    // Three corporations that invite every outside force: hush money, a connected
    // executive, hacking and a case of the Justice Department.
    void buildWorld() {
        seatPlayers(3);
        QLZStateProbe::activePlayers(state()) = 3;
        for (int32_t seat = 0; seat < 3; ++seat) {
            auto* hq = join(corp(seat), {CompanyConstants::PRODUCT, CompanyConstants::SECURITY, CompanyConstants::COMPUTER_CORE,
                                         CompanyConstants::PRODUCT, CompanyConstants::PRODUCT});
            // Amounts differ by seat: hush money 2500, 2600 and 2700, hacking points 100, 200 and
            // 300. Equal values could hide a result applied to the wrong seat.
            hq->getDeptAt(1)->mHushMoney = 2500 + 100 * seat;
            hq->setHackingPts(100 * (seat + 1));
            hq->addExecutive(makeExec(2 + seat, {vrk::ge::TraitConstants::CONNECTED}).get());
            corp(seat).setCash(20000);
        }
        calamities().mCPsSpent = 6000;
        calamities().mJusticeDept = true;
        calamities().mJDLegalPts[1] = 1800;
        calamities().mJDLegalPts[2] = 1100;
    }

    // The game events that left for the network, decoded.
    std::vector<std::shared_ptr<GameEvent>> decoded(const std::vector<Bytes>& all) {
        std::vector<std::shared_ptr<GameEvent>> out;
        for (const Bytes& b : all) out.push_back(Mgr::getSerialMgr()->readFromByteArray(b).as<GameEvent>());
        return out;
    }
    // Registers the conduit on the first call only, so a test calls this before it sends; events
    // that left earlier are not recorded.
    Wire& wire() {
        if (!mWire) {
            mWire = std::make_unique<Wire>();
            Mgr::getEventMgr()->addGameEventConduit(mWire.get());
        }
        return *mWire;
    }

    std::unique_ptr<Wire> mWire;
};

TEST_F(LockstepTest, AClientReplayingTheHostsResultsEndsInTheHostsState) {
    // The host runs the hazards phase.
    buildWorld();
    auto results = std::make_shared<HashVector>();
    state().processCalamities(*results);
    // A nearly empty table would make the replay below prove little.
    ASSERT_GT(results->size(), 3);
    const Bytes host = stateBytes();
    // The table crosses as bytes, as it would between machines, and so shares no object with the
    // first world.
    const auto wireTable = serial().writeToByteArray(Value(results));
    ASSERT_TRUE(wireTable);

    // A copy of the world, made the same way, on a client with other dice.
    TearDown();
    SetUp();
    buildWorld();
    const Bytes before = stateBytes();
    // Shows that the phase changed the world; otherwise the final comparison could hold without
    // the replay.
    ASSERT_NE(before, host);
    networked(false, 1);
    // With another seed, a draw made here instead of read from the table would most likely lead to
    // a different state.
    Mgr::getGameMgr()->getDice()->setSeed(99991);
    const auto table = serial().readFromByteArray(*wireTable).as<HashVector>();
    ASSERT_TRUE(table);
    {
        iotest::LogCapture log;
        EXPECT_TRUE(rules().testAndExecuteGameEvent(eventOf(QLZRules::MULTIPLAYER, 1, QLZRules::HAZARDS, Value(table)), true));
        EXPECT_EQ(log.count("Handling phaseInfoEvent:"), 1);
        EXPECT_EQ(log.count("drawing it here"), 0);  // no draw of its own
    }
    EXPECT_EQ(stateBytes(), host);
}

TEST_F(LockstepTest, AKeyTheHostsTableLacksIsDrawnWithAWarning) {
    networked(false, 1);
    HashVector table;
    table.addWithKey(Value("calam0"), 42);
    {
        iotest::LogCapture log;
        EXPECT_EQ(QLZRules::getRandom(table, "calam0", 100), 42);
        EXPECT_EQ(log.count("drawing it here"), 0);
    }
    {
        iotest::LogCapture log;
        // A missing key falls back to a draw from 1 to the given maximum, both included.
        const int32_t fresh = QLZRules::getRandom(table, "calam1", 6);
        EXPECT_GE(fresh, 1);
        EXPECT_LE(fresh, 6);
        EXPECT_EQ(log.count("the host's results lack \"calam1\""), 1);
    }
    EXPECT_THROW(QLZRules::getRandom(table, "calam2", 0), platform::IllegalArgumentException);
    // The maximum is checked even when the table has the key: calam0 holds 42, yet -1 is refused.
    EXPECT_THROW(QLZRules::getRandom(table, "calam0", -1), platform::IllegalArgumentException);
}

TEST_F(LockstepTest, ThePhaseMessageCarriesTheResultsAndEveryOrderSet) {
    networked(true);
    QLZStateProbe::singlePlayer(state()) = false;
    // Seat 3 gets no order set, to see what the message puts in its place.
    QLZStateProbe::orders(state())[3] = nullptr;
    state().getOrderSet(1)->addOrder(std::make_shared<vrk::ge::Order>());
    auto results = std::make_shared<HashVector>();
    results->addWithKey(Value("m1"), 4);

    wire();
    rules().sendPhaseInfo(QLZRules::ORDER_PROCESSING, results);  // sent at once
    rules().sendPhaseInfo(QLZRules::HAZARDS, results);           // sent at the next flush
    ASSERT_EQ(wire().sentAtOnce.size(), 1u);
    EXPECT_TRUE(wire().sent.empty());
    Mgr::getEventMgr()->flushGameEvents();
    ASSERT_EQ(wire().sent.size(), 1u);

    const auto processing = decoded(wire().sentAtOnce).at(0);
    EXPECT_EQ(processing->getID(), QLZRules::MULTIPLAYER);
    EXPECT_EQ(processing->getPayloadInt(), QLZRules::ORDER_PROCESSING);
    EXPECT_EQ(processing->getPayload(0).as<HashVector>()->getIntWithKey(Value("m1")), 4);
    const auto sets = processing->getPayload(1).as<platform::Vector>();
    ASSERT_EQ(sets->size(), 6);
    EXPECT_EQ(sets->get(1).as<OrderSet>()->getNumOrders(), 1);
    EXPECT_EQ(sets->get(3).as<OrderSet>()->getNumOrders(), 0);  // an empty set for the empty slot

    const auto hazards = decoded(wire().sent).at(0);
    EXPECT_EQ(hazards->getPayloadInt(), QLZRules::HAZARDS);
    // Unlike the order processing message, this one carries no order sets, just a single payload.
    EXPECT_EQ(hazards->getPayloadVector()->size(), 1);

    // Single player: nothing goes out.
    QLZStateProbe::singlePlayer(state()) = true;
    rules().sendPhaseInfo(QLZRules::ORDER_PROCESSING, results);
    rules().sendPhaseInfo(QLZRules::STOCK, results);
    Mgr::getEventMgr()->flushGameEvents();
    EXPECT_EQ(wire().sentAtOnce.size(), 1u);
    EXPECT_EQ(wire().sent.size(), 1u);
}

TEST_F(LockstepTest, TurnResultsGoToTheNetworkAndTheTimerMayStartAgain) {
    networked(true);
    wire();
    rules().setTimerStarted(true);
    // Sending clears the timer flag at once, while the event itself waits for the flush.
    rules().sendResults();
    EXPECT_FALSE(rules().isTimerStarted());
    Mgr::getEventMgr()->flushGameEvents();
    ASSERT_EQ(wire().sent.size(), 1u);
    EXPECT_EQ(decoded(wire().sent).at(0)->getID(), QLZRules::TURN_RESULTS);
}

TEST_F(LockstepTest, PercentagesAndDefaultNames) {
    // 15 percent of 250 is 37.5, and the fraction is cut toward zero: 37, and -37 rather than -38
    // for the negative amount.
    EXPECT_EQ(QLZRules::applyPct(250, 15), 37);
    EXPECT_EQ(QLZRules::applyPct(-250, 15), -37);

    auto names = std::make_shared<vrk::ge::util::StrTbl>("Corp");
    // Ninety names over six seats make blocks of 15, so seat 2 draws from C30 to C44. The number
    // in a name is its index.
    for (int32_t i = 0; i < 90; ++i) names->add("C" + std::to_string(i));
    vrk::ge::util::StrMgr::addTable("Corp", names);
    // Repeated draws, because a single one could fall in the range by chance.
    for (int32_t draw = 0; draw < 40; ++draw) {
        const std::string name = QLZRules::getCorpName(2);
        const int32_t n = std::stoi(name.substr(1));
        EXPECT_GE(n, 30);
        EXPECT_LE(n, 44);
    }
    EXPECT_THROW(QLZRules::getCorpName(6), platform::IndexOutOfBoundsException);
    EXPECT_THROW(QLZRules::getCorpName(-1), platform::IndexOutOfBoundsException);
}

}  // namespace
