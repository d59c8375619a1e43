/*
 * Hands single game events to the rules' testAndExecuteGameEvent() and judges them by the returned
 * verdict and by the text logged meanwhile. dispatch() captures the log around one call and
 * count() turns that text into a number, so a test can tell which check refused an event. The
 * execute flag separates testing, which must leave the state alone, from carrying out. Host,
 * client or finished-game conditions are set before the events are sent, because the verdict
 * depends on them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StateFixture.h"
#include "vrk/ge/CompanyConstants.h"
#include "vrk/ge/PhaseMgr.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::QLZRules;
using vrk::ge::event::GameEvent;
using vrk::ge::util::HashVector;

namespace {

class QLZRulesDispatchTest : public statetest::StateFixture {
protected:
    // Dispatches the event and keeps what the log says.
    bool dispatch(const std::shared_ptr<GameEvent>& e, bool execute, std::string* logged = nullptr) {
        // The capture covers this one call, and the text replaces what the caller's string held,
        // so a test can reuse one string without counting lines of earlier dispatches.
        iotest::LogCapture log;
        const bool accepted = rules().testAndExecuteGameEvent(e, execute);
        if (logged) *logged = log.text();
        return accepted;
    }
    static int count(const std::string& text, const std::string& needle) {
        int n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }
    // A phase message of the hazards phase with an empty table, sent by the seat.
    std::shared_ptr<GameEvent> hazards(int32_t sender, std::shared_ptr<HashVector> table = std::make_shared<HashVector>()) {
        // The event shares the table with the caller, who can therefore read afterwards what the
        // handler put into it.
        return eventOf(QLZRules::MULTIPLAYER, sender, QLZRules::HAZARDS, Value(table));
    }
};

TEST_F(QLZRulesDispatchTest, EveryIdReachesItsHandlerOrIsRefused) {
    std::string log;
    // The phase message reaches its handler (which, testing, acts on nothing).
    EXPECT_TRUE(dispatch(hazards(0), false, &log));
    EXPECT_EQ(count(log, "Received a <Unknown 210> event"), 1);

    // A deal step without a deal reaches its handler, which refuses it; 107 is named in the
    // unknown form.
    EXPECT_FALSE(dispatch(eventOf(QLZRules::DIPLOMACY, 0), true, &log));
    EXPECT_EQ(count(log, "Failed condition(s) in QLZRules.diplomacy()"), 1);
    EXPECT_FALSE(dispatch(eventOf(QLZRules::SUBMIT_COMP_BID, 0), true, &log));
    EXPECT_EQ(count(log, "Received a <Unknown 107> event"), 1);

    // Ids that only the screens receive, and unknown ids: refused without a handler.
    for (int32_t id : {QLZRules::SKIN_UPDATE, QLZRules::BOUNDARY, 301, 303, QLZRules::SHOW_TIMER, QLZRules::HEADLINE,
                       QLZRules::SET_BASE_COST_TEXT, 99, 5000}) {
        EXPECT_FALSE(dispatch(eventOf(id, 0), true, &log)) << id;
        // GET_SKIN is refused too, but by a branch with a log line of its own; a zero here shows
        // that these ids do not fall into it.
        EXPECT_EQ(count(log, "GET_SKIN"), 0) << id;
    }
    EXPECT_FALSE(dispatch(eventOf(QLZRules::GET_SKIN, 0), true, &log));
    EXPECT_EQ(count(log, "GET_SKIN is not used anymore!!!"), 1);
}

TEST_F(QLZRulesDispatchTest, NamesOfTheIds) {
    EXPECT_EQ(QLZRules::eventName(100), "SubmitOrders");
    EXPECT_EQ(QLZRules::eventName(108), "IdeaProceed");
    EXPECT_EQ(QLZRules::eventName(205), "New Startup");
    EXPECT_EQ(QLZRules::eventName(206), "End Startup Phase");
    EXPECT_EQ(QLZRules::eventName(211), "Skin Update");
    EXPECT_EQ(QLZRules::eventName(406), "SetupCompany");
    EXPECT_EQ(QLZRules::eventName(107), "<Unknown 107>");
    EXPECT_EQ(QLZRules::eventName(-3), "<Unknown -3>");
}

TEST_F(QLZRulesDispatchTest, OnceTheGameIsOverEveryEventIsIllegal) {
    vrk::ge::Mgr::getPhaseMgr()->endGame();
    std::string log;
    for (int32_t id : {QLZRules::MULTIPLAYER, QLZRules::SUBMIT_ORDERS, QLZRules::GET_SKIN}) {
        EXPECT_FALSE(dispatch(eventOf(id, 0), true, &log)) << id;
        EXPECT_EQ(count(log, "Illegal event"), 1);
        // The end of the game is checked before the event is announced in the log, so none of the
        // three ids gets as far as a handler.
        EXPECT_EQ(count(log, "Received a"), 0);
    }
}

TEST_F(QLZRulesDispatchTest, CreatorOnlyEventsComeOnlyFromTheCreator) {
    std::string log;
    // This machine hosts: its own events pass, a client's are refused.
    networked(true);
    EXPECT_TRUE(dispatch(hazards(0), false));
    EXPECT_FALSE(dispatch(hazards(2), false, &log));
    EXPECT_EQ(count(log, "Failed condition(s) in QLZRules.testAndExecuteGameEvent():"), 1);
    EXPECT_EQ(count(log, "--->From creator"), 1);
    for (int32_t id : {QLZRules::TURN_RESULTS, QLZRules::START_TIMER, QLZRules::IDEA_BIDS, QLZRules::NEW_STARTUP,
                       QLZRules::END_STARTUP_PHASE, QLZRules::SESS_MGR_CONNECT, QLZRules::PLAYER_SUBMIT,
                       QLZRules::SET_SKIN, QLZRules::SHATTER_CORP, QLZRules::END_PLACEMENT_PHASE}) {
        EXPECT_FALSE(dispatch(eventOf(id, 2), true, &log)) << id;
        // A false verdict alone could come from a handler's own condition; the log line pins the
        // refusal on the sender.
        EXPECT_EQ(count(log, "--->From creator"), 1) << id;
    }
    // A player's own submission is not the creator's business here.
    EXPECT_FALSE(dispatch(eventOf(QLZRules::SUBMIT_ORDERS, 2), true, &log));
    EXPECT_EQ(count(log, "From creator"), 0);

    // A client: only what the host's connection delivered.
    networked(false, 1);
    // The accepted sender is the 1 given to networked(); sender 0, which passed while this machine
    // hosted, is now refused.
    EXPECT_TRUE(dispatch(hazards(1), false));
    EXPECT_FALSE(dispatch(hazards(2), false));
    EXPECT_FALSE(dispatch(hazards(0), false));  // made on this client
    EXPECT_TRUE(QLZRules::isHostOnlyEvent(GameEvent::START_PHASE));
    EXPECT_FALSE(QLZRules::isHostOnlyEvent(QLZRules::PLACE_COMPANY));
}

TEST_F(QLZRulesDispatchTest, TestingAPhaseMessageChangesNothing) {
    seatPlayers(3);
    vrk::ge::QLZStateProbe::activePlayers(state()) = 3;
    for (int32_t seat = 0; seat < 3; ++seat) {
        auto* hq = join(corp(seat), {vrk::ge::CompanyConstants::PRODUCT, vrk::ge::CompanyConstants::SECURITY});
        hq->getDeptAt(1)->mHushMoney = 5000;
    }
    calamities().mCPsSpent = 9000;
    // Taken after the set-up, so that a difference can only come from the dispatches below.
    const Bytes before = stateBytes();
    auto table = std::make_shared<HashVector>();
    EXPECT_TRUE(dispatch(hazards(0, table), false));
    EXPECT_EQ(table->size(), 0);
    EXPECT_EQ(stateBytes(), before);

    // The same table and state, now with the flag set, do change, which proves that the quiet run
    // above had work it held back.
    EXPECT_TRUE(dispatch(hazards(0, table), true));
    EXPECT_GT(table->size(), 0);
    EXPECT_NE(stateBytes(), before);
}

TEST_F(QLZRulesDispatchTest, MalformedPhaseMessagesAreRefused) {
    std::string log;
    EXPECT_FALSE(dispatch(eventOf(QLZRules::MULTIPLAYER, 0, std::nullopt, Value(std::make_shared<HashVector>())), true, &log));
    EXPECT_FALSE(dispatch(eventOf(QLZRules::MULTIPLAYER, 0, QLZRules::HAZARDS, Value("table")), true, &log));
    auto fiveSets = std::make_shared<platform::Vector>();
    for (int i = 0; i < 5; ++i) fiveSets->add(Value(std::make_shared<vrk::ge::OrderSet>()));
    auto e = eventOf(QLZRules::MULTIPLAYER, 0, QLZRules::ORDER_PROCESSING, Value(std::make_shared<HashVector>()));
    // The list goes in behind the table as a further payload; its elements are real order sets, so
    // it is their number, five, that gets the message refused.
    e->addPayload(Value(fiveSets));
    EXPECT_FALSE(dispatch(e, true, &log));
    EXPECT_EQ(count(log, "5 order sets; the phase message is refused"), 1);
}

TEST_F(QLZRulesDispatchTest, TheTimerLengthComesFromTheSession) { EXPECT_EQ(rules().getTimerSeconds(), 120); }

}  // namespace
