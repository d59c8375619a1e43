/*
 * Tests how the phase table picks the next phase, opens a phase for the seats and closes it again.
 * Some tests place the table in a phase directly and ask it for the successor; others go through
 * the phase manager, so that the set-up of the phase runs too, or inject events as if a peer had
 * sent them. The completion flags of the six seats are the shared state: set-up clears them for
 * the seats that must act, and a phase is over when no seat in play is still awaited. Reading the
 * local or wire events also empties that log, so a test drains it before the step it wants to
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"

using vrk::ge::CompBid;
using vrk::ge::Mgr;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;

namespace {

class PhaseTransitionsTest : public statetest::RoundFixture {
protected:
    // The manager hands out a general phase object; the cast reaches the calls that belong to
    // QLZPhases, so the fixture must have installed one.
    static QLZPhases& table() { return *dynamic_cast<QLZPhases*>(phases().getGamePhases()); }
    // Goes through the manager, so the set-up of the phase runs: flags, current player and
    // announcements. The tests call setCurrentPhase() on the table instead when they want the
    // position alone.
    static void enter(int32_t phase) {
        iotest::LogCapture quiet;
        phases().setPhase(phase);
    }
    // Replaces the companies up for auction with one bid per owner, in the order given. The list
    // is cleared first so that nothing carries over from an earlier case, and an empty list leaves
    // no auction to hold.
    static void offer(std::initializer_list<int32_t> owners) {
        auto& bids = QLZStateProbe::compsBidOn(state());
        bids.clear();
        for (int32_t owner : owners) {
            auto b = std::make_shared<CompBid>();
            b->mOwner = owner;
            b->init();
            bids.push_back(b);
        }
    }
    // A snapshot indexed by seat, so a whole set of flags can be compared in one expectation.
    static std::vector<bool> flags() {
        std::vector<bool> out;
        for (int32_t seat = 0; seat < 6; ++seat) out.push_back(table().isPlayerComplete(seat));
        return out;
    }
    static void setFlags(bool value) {
        // auto&& binds to a plain reference as well as to the temporary proxy that a container of
        // packed bools returns.
        for (auto&& f : table().getPlayerComplete()->data()) f = value;
    }
};

// Each row fixes all the inputs of the choice, because the state is shared by the rows and would
// otherwise leak from one into the next.
TEST_F(PhaseTransitionsTest, EachPhaseLeadsToItsSuccessorOnTheHostAndOnAClient) {
    struct Case {
        int32_t from;
        // True asks as the host, false as a client. After ORDER_SUBMISSION, for instance, the host
        // goes on to ORDER_MODIFICATION while a client goes to TURN_PROCESSING.
        bool creator;
        int32_t ideas;
        int32_t round;
        // Whether one company, owned by seat 1, is up for auction.
        bool companies;
        int32_t next;
    } cases[] = {
        {PhaseMgr::GAME_SETUP, true, 0, 1, false, QLZPhases::SELECT_CEO},
        {QLZPhases::SELECT_CEO, true, 0, 1, false, QLZPhases::CORP_SETUP},
        {QLZPhases::CORP_SETUP, false, 0, 1, false, QLZPhases::INITIAL_PLACEMENT},
        {QLZPhases::ORDER_SUBMISSION, true, 0, 1, false, QLZPhases::ORDER_MODIFICATION},
        {QLZPhases::ORDER_SUBMISSION, false, 0, 1, false, QLZPhases::TURN_PROCESSING},
        {QLZPhases::ORDER_MODIFICATION, true, 0, 1, false, QLZPhases::ORDER_PROCESSING},
        // Ideas are sold before the turn limit only.
        {QLZPhases::ORDER_PROCESSING, true, 2, 5, true, QLZPhases::BID_IDEA},
        {QLZPhases::ORDER_PROCESSING, true, 2, 20, true, QLZPhases::BID_COMPANY},
        {QLZPhases::ORDER_PROCESSING, true, 2, 20, false, QLZPhases::EVENT_GEN},
        {QLZPhases::ORDER_PROCESSING, true, 0, 5, false, QLZPhases::EVENT_GEN},
        {QLZPhases::BID_IDEA, true, 0, 1, false, QLZPhases::IDEA_RESULTS},
        {QLZPhases::BID_IDEA, false, 0, 1, false, QLZPhases::TURN_PROCESSING},
        {QLZPhases::IDEA_RESULTS, true, 0, 1, true, QLZPhases::BID_COMPANY},
        {QLZPhases::IDEA_RESULTS, true, 0, 1, false, QLZPhases::EVENT_GEN},
        {QLZPhases::IDEA_RESULTS, false, 0, 1, true, QLZPhases::TURN_PROCESSING},
        {QLZPhases::BID_COMPANY, false, 0, 1, true, QLZPhases::TURN_PROCESSING},
        // The engine phases after the auctions, not in id order.
        {QLZPhases::EVENT_GEN, true, 0, 1, false, QLZPhases::HAZARDS},
        {QLZPhases::HAZARDS, true, 0, 1, false, QLZPhases::CORP_OPS},
        {QLZPhases::CORP_OPS, true, 0, 1, false, QLZPhases::STARTUP_OPS},
        {QLZPhases::STARTUP_OPS, true, 0, 1, false, QLZPhases::STOCK},
        {QLZPhases::STOCK, true, 0, 1, false, QLZPhases::GRAPHICS},
        {QLZPhases::GRAPHICS, true, 0, 1, false, QLZPhases::END},
        {QLZPhases::END, true, 0, 1, false, QLZPhases::UPDATE},
        {QLZPhases::UPDATE, true, 0, 1, false, QLZPhases::ORDER_SUBMISSION},
        {QLZPhases::TURN_PROCESSING, false, 0, 1, false, QLZPhases::ORDER_SUBMISSION},
        {PhaseMgr::GAME_REFORMING, true, 0, 1, false, QLZPhases::ORDER_SUBMISSION},
        {PhaseMgr::GAME_OVER, true, 0, 1, false, PhaseMgr::NO_PHASE},
        {PhaseMgr::LOAD_GAME, true, 0, 1, false, PhaseMgr::NO_PHASE},
        {PhaseMgr::NO_PHASE, true, 0, 1, false, PhaseMgr::NO_PHASE},
    };
    // With the limit at 20, the rows of round 5 still sell their two ideas, while those of round
    // 20 pass over BID_IDEA and depend on the companies alone.
    QLZStateProbe::turnLimit(state()) = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.creator ? " on the host" : " on a client") << ", round " << c.round);
        if (c.creator) {
            networked(true);
        } else {
            networked(false);
        }
        QLZStateProbe::ideasForSale(state()) = c.ideas;
        // Both branches name the list type because a conditional expression cannot take bare
        // braces.
        offer(c.companies ? std::initializer_list<int32_t>{1} : std::initializer_list<int32_t>{});
        phases().setRound(c.round);
        // Set on the table and not through enter(), so no set-up runs that could disturb the
        // inputs of the row.
        table().setCurrentPhase(c.from);
        iotest::LogCapture quiet;
        EXPECT_EQ(table().getNextPhase(), c.next);
        // Asking for the successor must not move the table; the change itself is a separate step.
        EXPECT_EQ(table().getCurrentPhase(), c.from);
    }
}

TEST_F(PhaseTransitionsTest, PlacementEndsAnnouncedAndTheHostLoopsOverTheCompanyAuctions) {
    networked(true);
    events();
    table().setCurrentPhase(QLZPhases::INITIAL_PLACEMENT);
    // Cleared first, so that the true found below can only come from getNextPhase().
    state().setGameInProgress(false);
    EXPECT_EQ(table().getNextPhase(), QLZPhases::STARTUP_PLACEMENT);
    EXPECT_TRUE(state().isGameInProgress());
    auto local = events().local();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].id, GameEvent::END_PHASE);
    EXPECT_EQ(local[0].payloadInt, QLZPhases::INITIAL_PLACEMENT);
    // Leaving INITIAL_PLACEMENT is told to this machine alone. The wire message follows one step
    // later, when STARTUP_PLACEMENT ends, and still names INITIAL_PLACEMENT in its payload.
    EXPECT_TRUE(events().wire().empty());

    table().setCurrentPhase(QLZPhases::STARTUP_PLACEMENT);
    EXPECT_EQ(table().getNextPhase(), QLZPhases::ORDER_SUBMISSION);
    auto wire = events().wire();
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0]->getID(), vrk::ge::QLZRules::END_PLACEMENT_PHASE);
    EXPECT_EQ(wire[0]->getPayloadInt(), QLZPhases::INITIAL_PLACEMENT);

    // Two companies on offer: two passes, each ended by the owner and announced once.
    offer({1, 2});
    enter(QLZPhases::BID_COMPANY);
    // Both logs are emptied here, so the first pass of the loop does not count the events of
    // entering the phase.
    events().local();
    events().wire();
    for (int32_t owner : {1, 2}) {
        SCOPED_TRACE(owner);
        EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::BID_COMPANY);
        EXPECT_EQ(state().getCurrentBid()->mOwner, owner);
        // Only the owner of the current bid is awaited. For owner 1 the flags are true, false,
        // true, true, true, true.
        EXPECT_EQ(flags(), (std::vector<bool>{true, owner != 1, owner != 2, true, true, true}));
        {
            iotest::LogCapture quiet;
            // The owner is the one open seat, so this single call ends the auction. After owner 1
            // the same phase starts again for the bid of seat 2; after owner 2 no bid is left.
            phases().endPhase(QLZPhases::BID_COMPANY, owner);
        }
        int ends = 0, starts = 0;
        for (const auto& e : events().wire()) {
            // Each comparison adds 0 or 1. The payload is checked too, so the end of some other
            // phase would not be counted.
            ends += e->getID() == GameEvent::END_PHASE && e->getPayloadInt() == QLZPhases::BID_COMPANY;
            starts += e->getID() == GameEvent::START_PHASE;
        }
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(starts, owner == 1 ? 1 : 0);  // the next auction is announced, EVENT_GEN is not
        EXPECT_EQ(statetest::EventLog::count(events().local(), GameEvent::END_PHASE), 1);
    }
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::EVENT_GEN);
}

TEST_F(PhaseTransitionsTest, SetUpMarksTheLiveSeatsAndOnlyTheHostAnnouncesInputPhases) {
    seatPlayers(4);
    Mgr::getPlayerMgr()->getPlayer(3)->mIsZombie = true;
    // When zombieKept is true the flag must equal its value from before the set-up, and
    // zombieComplete is not looked at.
    struct Case {
        int32_t phase;
        bool zombieComplete;  // a zombie seat's flag after set-up, from false
        bool zombieKept;      // ... or kept as it was
    } cases[] = {
        {QLZPhases::SELECT_CEO, false, true},
        {QLZPhases::CORP_SETUP, false, true},
        {QLZPhases::INITIAL_PLACEMENT, false, true},
        {QLZPhases::ORDER_SUBMISSION, true, false},
        {QLZPhases::BID_IDEA, true, false},
        {QLZPhases::IDEA_RESULTS, true, false},
    };
    for (const Case& c : cases) {
        // Both starting values are needed to tell a kept flag from a forced one. In SELECT_CEO
        // seat 3 stays false from false and true from true, while in ORDER_SUBMISSION it ends true
        // from either.
        for (bool before : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.phase << " from " << before);
            networked(true);
            setFlags(before);
            events();
            enter(c.phase);
            EXPECT_EQ(phases().getCurrentPlayer(), PhaseMgr::SIMULTANEOUS);
            EXPECT_EQ(table().getCurrentIndex(), PhaseMgr::SIMULTANEOUS);
            // Seats 0 to 2 are live and must be awaited even when their flags were true before.
            for (int32_t seat = 0; seat < 3; ++seat) EXPECT_FALSE(table().isPlayerComplete(seat)) << seat;
            EXPECT_EQ(table().isPlayerComplete(3), c.zombieKept ? before : c.zombieComplete);
            int broadcasts = 0;
            for (const auto& e : events().wire()) broadcasts += e->getID() == GameEvent::START_PHASE;
            // SELECT_CEO is the one phase of the table that the host opens without a START_PHASE
            // on the wire.
            EXPECT_EQ(broadcasts, c.phase == QLZPhases::SELECT_CEO ? 0 : 1);

            // A client's set-up announces nothing to the others.
            networked(false);
            enter(c.phase);
            for (const auto& e : events().wire()) EXPECT_NE(e->getID(), GameEvent::START_PHASE);
        }
    }
    // The zombie in seat 3 is included in the four.
    EXPECT_EQ(state().getActivePlayerCount(), 4);  // counted by SELECT_CEO's set-up
}

TEST_F(PhaseTransitionsTest, ReformingWaitsForTheHumansAndEnginePhasesKeepTheTurn) {
    // A computer player has nothing to confirm when a game reforms, so seat 1 is complete from the
    // start and the others are awaited.
    Mgr::getPlayerMgr()->setAI(1, true);
    setFlags(false);
    enter(PhaseMgr::GAME_REFORMING);
    EXPECT_EQ(phases().getCurrentPlayer(), PhaseMgr::ENGINE);
    EXPECT_EQ(flags(), (std::vector<bool>{false, true, false, false, false, false}));

    for (int32_t phase : {QLZPhases::ORDER_PROCESSING, QLZPhases::TURN_PROCESSING, QLZPhases::STOCK}) {
        SCOPED_TRACE(phase);
        setFlags(false);
        enter(phase);
        // In an engine phase a seat may still report that it is done. The flag is recorded, but
        // neither the turn nor the phase moves on.
        table().endPlayerPhase(1);
        EXPECT_TRUE(table().isPlayerComplete(1));
        EXPECT_EQ(phases().getCurrentPlayer(), PhaseMgr::ENGINE);
        EXPECT_EQ(table().getCurrentIndex(), PhaseMgr::ENGINE);
        EXPECT_EQ(phases().getCurrentPhase(), phase);
    }
}

TEST_F(PhaseTransitionsTest, AnAuctionWithoutASeatToChooseIsOverAtOnce) {
    // -1 stands for an empty offer, NUM_SEATS is an owner just past the last seat, and 1 is a real
    // seat. Only the last leaves somebody to wait for.
    for (int32_t owner : {-1, CompBid::NUM_SEATS, 1}) {
        SCOPED_TRACE(owner);
        if (owner == -1) {
            offer({});
        } else {
            offer({owner});
        }
        enter(QLZPhases::BID_COMPANY);
        EXPECT_EQ(table().isPhaseOver(), owner != 1);
        EXPECT_EQ(phases().isPlayerActive(1), owner == 1);
    }
    // Seats beyond the players in play are not looked at.
    table().setPlayerActive(4);
    // Closes the seat the auction was waiting for, which leaves seat 4 as the one made active.
    table().endPlayerPhase(1);
    EXPECT_TRUE(table().isPhaseOver());
    // Seat 2 is in play, so the same call holds the phase open again.
    table().setPlayerActive(2);
    EXPECT_FALSE(table().isPhaseOver());
}

TEST_F(PhaseTransitionsTest, PhaseStartsAndEndsOfUnknownPhasesAreRefused) {
    networked(false, 1);
    enter(QLZPhases::ORDER_SUBMISSION);
    // None of these ids names a phase the table accepts, so the event is refused, logged once, and
    // the current phase stays.
    for (int32_t phase : {-1, 5, 999, 1019, 2000}) {
        SCOPED_TRACE(phase);
        iotest::LogCapture log;
        auto e = fromPeer(eventOf(GameEvent::START_PHASE, 1, phase), 1, true);
        EXPECT_FALSE(Mgr::getGameMgr()->injectGameEvent(e));
        EXPECT_EQ(log.count("--->Valid phase #"), 1);
        EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_SUBMISSION);
    }
    {
        iotest::LogCapture quiet;
        // The same sender with a known phase gets through, which shows that the refusals above
        // were due to the phase id.
        EXPECT_TRUE(
            Mgr::getGameMgr()->injectGameEvent(fromPeer(eventOf(GameEvent::START_PHASE, 1, QLZPhases::BID_IDEA), 1, true)));
    }
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::BID_IDEA);

    // An end names its phase in the event's phase id, the record's last field.
    auto bytes = *eventOf(GameEvent::END_PHASE, 1, QLZPhases::BID_IDEA)->serialize();
    // 5000 with the high byte first: 0x13 is 19, and 19 * 256 + 0x88 (136) = 5000.
    const uint8_t id5000[] = {0x00, 0x00, 0x13, 0x88};
    std::copy(std::begin(id5000), std::end(id5000), bytes.end() - 4);
    auto end = GameEvent::create(bytes, vrk::ge::event::VRKEvent::Origin{1, true});
    // Proves that the patch hit the phase id; otherwise the refusal below could have another
    // cause.
    ASSERT_EQ(end->getPhaseId(), 5000);
    iotest::LogCapture log;
    EXPECT_FALSE(Mgr::getGameMgr()->injectGameEvent(end));
    EXPECT_EQ(log.count("--->Valid phase #"), 1);
}

}  // namespace
