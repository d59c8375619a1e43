/*
 * Follows the turn timer from the host's announcement that one seat is still to act, through the
 * START_TIMER event on the named player's machine, to the hand-in made for that player when the
 * count ends. The tests set up a round in the fixture, run checkForTimer() or execute a start
 * event, and read the result from the event log, the timer and the phase. The timer takes its
 * length from the session when rules().init() runs, so a test has to store the length first and
 * start the timer afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "RoundFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/util/Timer.h"
#include "vrk/ge/CompBid.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"

using platform::Value;
using statetest::EventLog;
using vrk::ge::CompBid;
using vrk::ge::Mgr;
using vrk::ge::OrderSet;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;

namespace {

std::string nameOf(int32_t seat) { return "10.0.0." + std::to_string(seat) + ":2346"; }

// The seats carry their machines' names. The registry's clock stands still; the tests tick
// the turn timer themselves, once a second from the clock's time.
class TurnTimerTest : public statetest::RoundFixture {
protected:
    void SetUp() override {
        RoundFixture::SetUp();
        // The names can only be set once the base SetUp has made the players. A start event for
        // nameOf(0) then matches this machine's seat 0, and one for nameOf(2) does not.
        for (int32_t seat = 0; seat < 3; ++seat) Mgr::getPlayerMgr()->getPlayer(seat)->mUniversalName = nameOf(seat);
        now = Mgr::getClockMgr()->getCurrentTimeMsec();
    }
    // The time is kept in now between calls, so advance(2) followed by advance(5) ticks seconds 1
    // to 7 without a gap or a repeat.
    void advance(int32_t seconds) {
        for (int32_t i = 0; i < seconds; ++i) rules().getTimer().animate(now += 1000);
    }
    // Marks the seats as done directly in the phase's table, with no hand-in event, so the event
    // log stays free of submissions. Seats that are not listed keep their mark.
    static void complete(std::initializer_list<int32_t> seats) {
        for (int32_t seat : seats) (*Mgr::getGamePhases()->getPlayerComplete())[seat] = true;
    }
    static std::shared_ptr<GameEvent> startTimerFor(const std::string& name) {
        auto e = GameEvent::create(QLZRules::START_TIMER, name);
        e->setSenderPlayerNum(0);
        return e;
    }
    // A timer of the given length started for this machine's player.
    void startMine(int32_t seconds) {
        // The length must be in the session before init(), which is where the rules read it.
        session().putParameter("timer_seconds", seconds);
        rules().init();
        ASSERT_TRUE(execute(startTimerFor(nameOf(0))));
        ASSERT_TRUE(rules().getTimer().isCounting());
    }

    int64_t now = 0;
};

TEST_F(TurnTimerTest, TheHostAnnouncesTheLastSeatOncePerPhase) {
    struct Case {
        const char* name;
        bool creator;
        bool singlePlayer;
        std::initializer_list<int32_t> done;
        int announced;
    } cases[] = {
        {"two seats left", true, false, {0}, 0},
        {"one seat left", true, false, {0, 1}, 1},
        {"single player", true, true, {0, 1}, 0},
        {"a client", false, false, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the world gtest has already set up. Later ones build a new one, so
        // completed seats and the started flag do not carry over.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        if (c.singlePlayer) {
            session().putParameter("single_player", true);
            session().notifyAllObservers("single_player");
        } else {
            networked(c.creator);
        }
        complete(c.done);
        events();
        // Five checks may give one announcement at most: the first sets the started flag, and the
        // flag holds back the other four.
        for (int i = 0; i < 5; ++i) rules().checkForTimer();
        const auto wire = events().wire();
        EXPECT_EQ(EventLog::count(events().local(), QLZRules::START_TIMER), c.announced);
        ASSERT_EQ(static_cast<int>(wire.size()), c.announced);
        if (c.announced) {
            EXPECT_EQ(wire[0]->getID(), QLZRules::START_TIMER);
            // Seats 0 and 1 are done, so the payload must name seat 2.
            EXPECT_EQ(wire[0]->getPayloadString(), nameOf(2));
        }
        EXPECT_EQ(rules().isTimerStarted(), c.announced > 0);
        EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    }
    // The next input phase may announce again.
    networked(true);
    // The world is still that of the last case, with seats 0 and 1 complete. With the flag down,
    // being the host is enough for one announcement.
    rules().setTimerStarted(false);
    events();
    rules().checkForTimer();
    EXPECT_EQ(events().wire().size(), 1u);
}

TEST_F(TurnTimerTest, APhaseThatNobodyIsActiveInEndsOnTheHostOnly) {
    networked(false, 1);
    complete({0, 1, 2});
    // The same three completed seats are checked twice: a client leaves the phase alone, the host
    // moves it on by one.
    rules().checkForTimer();
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    networked(true);
    rules().checkForTimer();
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION + 1);
}

TEST_F(TurnTimerTest, OnlyTheNamedPlayersMachineCounts) {
    networked(true);
    events();
    // Each start event is accepted, but the timer runs only for the third, which names seat 0 and
    // is executed without the false argument. The first two must not show a timer either.
    EXPECT_TRUE(execute(startTimerFor(nameOf(2))));
    EXPECT_FALSE(rules().getTimer().isCounting());
    EXPECT_TRUE(execute(startTimerFor(nameOf(0)), false));
    EXPECT_FALSE(rules().getTimer().isCounting());
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::SHOW_TIMER), 0);

    EXPECT_TRUE(execute(startTimerFor(nameOf(0))));
    EXPECT_TRUE(rules().getTimer().isCounting());
    // This test stores no length of its own and gets 120 seconds.
    EXPECT_EQ(rules().getTimer().getMillisecondsLeft(), 120000);
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::SHOW_TIMER), 1);

    // Stopping hides the display, counting or not.
    rules().stopTimer();
    EXPECT_FALSE(rules().getTimer().isCounting());
    rules().stopTimer();
    EXPECT_EQ(EventLog::count(events().local(), QLZRules::HIDE_TIMER), 2);
}

TEST_F(TurnTimerTest, AtTheEndOfTheCountThePlayersPartOfThePhaseIsSubmittedOnce) {
    struct Case {
        const char* name;
        int32_t phase;
        // The row for GRAPHICS has -1 here and goes through the same checks, so one event with id
        // -1 is expected at the end of its count.
        int32_t submission;
        bool input;
        // An empty value means the event must carry no integer at all, which differs from the 0 of
        // the idea bid and the -1 of the company bid.
        std::optional<int32_t> payload;
        bool mandatory = false;
    } cases[] = {
        {"orders", QLZPhases::ORDER_SUBMISSION, QLZRules::SUBMIT_ORDERS, true, std::nullopt},
        {"idea bid", QLZPhases::BID_IDEA, QLZRules::SUBMIT_IDEA_BID, true, 0},
        {"corporation set-up", QLZPhases::CORP_SETUP, QLZRules::CORP_SETUP_COMPLETE, false, std::nullopt},
        {"placement", QLZPhases::INITIAL_PLACEMENT, QLZRules::PLACEMENT_COMPLETE, false, std::nullopt},
        {"chief executive", QLZPhases::SELECT_CEO, QLZRules::SELECT_CEO_COMPLETE, true, std::nullopt},
        {"company bid", QLZPhases::BID_COMPANY, QLZRules::SUBMIT_COMP_BID, true, -1},
        {"mandatory company bid", QLZPhases::BID_COMPANY, QLZRules::SUBMIT_COMP_BID, true, 1, true},
        {"idea results", QLZPhases::IDEA_RESULTS, QLZRules::IDEA_PROCEED, true, std::nullopt},
        {"no submission", QLZPhases::GRAPHICS, -1, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        networked(true);
        if (c.phase != QLZPhases::ORDER_SUBMISSION) {
            iotest::LogCapture quiet;
            phases().setPhase(c.phase);
        }
        auto bid = std::make_shared<CompBid>();
        bid->init();
        bid->mMandatory = c.mandatory;
        // Index 1 leads with 300 against 200. The mandatory auction therefore submits 1, while the
        // optional one submits -1 from the same bids.
        bid->mBids = {0, 300, 200, 0, 0, 0};
        // Put in place after setPhase(), so nothing the phase change does can replace it.
        QLZStateProbe::currentBid(state()) = bid;
        const auto orders = state().getOrderSet(0);
        startMine(3);
        events();
        std::vector<EventLog::Seen> early;
        std::vector<EventLog::Seen> seen;
        {
            iotest::LogCapture quiet;
            // Two of the three seconds pass, and nothing may be submitted yet. The next five run
            // to second 7, well past the end, so a second submission would show in the count.
            advance(2);
            early = events().local();
            advance(5);
            seen = events().local();
        }
        EXPECT_EQ(EventLog::count(early, c.submission), 0);
        EXPECT_EQ(EventLog::count(seen, c.submission), 1);
        EXPECT_EQ(EventLog::count(seen, QLZRules::HIDE_TIMER), 1);
        EXPECT_EQ(rules().getTimer().countObservers(), 0);
        for (const auto& s : seen) {
            if (s.id != c.submission) continue;
            EXPECT_EQ(s.input, c.input);
            EXPECT_EQ(s.sender, 0);
            EXPECT_EQ(s.payloadInt, c.payload);
            if (c.submission == QLZRules::SUBMIT_ORDERS) {
                EXPECT_EQ(s.payload.tryAs<OrderSet>(), orders);
            }
        }
    }
}

TEST_F(TurnTimerTest, AMandatoryAuctionWithoutABidStillNamesNobody) {
    networked(true);
    phases().setPhase(QLZPhases::BID_COMPANY);
    auto bid = std::make_shared<CompBid>();
    bid->init();
    bid->mMandatory = true;
    QLZStateProbe::currentBid(state()) = bid;
    startMine(1);
    events();
    std::vector<EventLog::Seen> seen;
    {
        iotest::LogCapture quiet;
        advance(3);
        seen = events().local();
    }
    // Without this check the loop below would pass with no submission in the log.
    ASSERT_EQ(EventLog::count(seen, QLZRules::SUBMIT_COMP_BID), 1);
    for (const auto& s : seen) {
        if (s.id == QLZRules::SUBMIT_COMP_BID) {
            EXPECT_EQ(s.payloadInt, -1);
        }
    }
}

TEST_F(TurnTimerTest, TheLengthComesFromTheSessionAndNeverRunsOut) {
    struct Case {
        int32_t configured;
        int32_t seconds;
        int64_t ms;
    } cases[] = {{30, 30, 30000}, {0, 120, 120000}, {-5, 120, 120000}, {3000000, 3000000, 3000000000LL}};
    // Zero and negative lengths fall back to 120 seconds. The last row gives 3000000000 ms, more
    // than a 32-bit signed integer can hold (2147483647), so the time left has to be kept in 64
    // bits.
    networked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        session().putParameter("timer_seconds", c.configured);
        {
            iotest::LogCapture quiet;
            rules().init();
        }
        EXPECT_EQ(rules().getTimerSeconds(), c.seconds);
        ASSERT_TRUE(execute(startTimerFor(nameOf(0))));
        EXPECT_EQ(rules().getTimer().getMillisecondsLeft(), c.ms);
        // The cases share one world, so each timer is stopped before the next one starts.
        rules().stopTimer();
    }
}

}  // namespace
