#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ScriptedGame.h"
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

// A single-player game on the host.
class WholeGameTest : public statetest::ScriptedGame {};

TEST_F(WholeGameTest, TheHostPlaysTheScenarioFromItsCreationToItsEndAndRests) {
    statetest::EventLog events;
    iotest::LogCapture log;
    int32_t grown = -1;
    play({}, [&] { noteExpansion(grown); });
    const std::string text = log.text();
    const auto seen = events.local();
    EXPECT_EQ(failuresIn(text), "");

    EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
    // Ended by a win or by the turn limit, announced once.
    const int32_t rounds = phases().getCurrentRound();
    EXPECT_LE(rounds, state().getTurnLimit());
    EXPECT_EQ(statetest::EventLog::count(seen, GameEvent::GAME_OVER), 1);
    // The expanding seat took a rival's company and built one.
    EXPECT_EQ(grown, COMPANIES + 2);
    EXPECT_EQ(takeovers(seen), 1);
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


// The scenario as a networked game: the host in seat 0, a client in seat 1, the computer
// seats driven on the host. One process holds one world at a time, so each machine plays on
// a fresh world fed the other's events as bytes. The host's run goes as far as the client's
// recorded set-up reaches (the client's corporation is made on the client, and each of its
// placements waits for the host's word on the one before); in the rounds the host takes
// seat 1's hand-ins as the client's seat makes them.
class NetworkedGameTest : public WholeGameTest {
protected:
    using Origin = vrk::ge::event::VRKEvent::Origin;

    // One hand-in of the client's seat: the phase and what the client sent for it.
    struct Act {
        int32_t phase;
        std::vector<statetest::Bytes> events;
    };
    struct Run {
        std::vector<statetest::Bytes> wire;    // the host's events to the others, in order
        std::vector<statetest::Bytes> states;  // the state after each round, then at the end
        std::vector<Act> acts;                 // the client's seat's hand-ins
        size_t clientActs = 0;                 // host: how many hand-ins of seat 1 it took
        int32_t grown = -1;                    // see noteExpansion
        int takeovers = 0;
        bool finished = false;
        std::string log;
    };

    Run host(const std::vector<Act>& clientActs) {
        TearDown();
        SetUp();
        joinSession(HOST);
        Run run;
        statetest::EventLog events;
        statetest::RunLog log;
        size_t next = 0;  // the client's next hand-in
        bool stopped = false;
        int32_t lastPhase = -1;
        const SeatActs seatActs = [&](int32_t phase, int32_t seat) {
            if (seat != CLIENT) {
                act(phase, seat);
                return true;
            }
            if (next < clientActs.size()) {
                const Act& a = clientActs[next++];
                EXPECT_EQ(a.phase, phase);
                for (const auto& b : a.events) EXPECT_TRUE(inject(GameEvent::create(b, Origin{CLIENT, false})));
                return true;
            }
            auto e = roundEvent(phase, CLIENT);
            stopped = e == nullptr;
            if (stopped) return false;
            ++next;
            EXPECT_TRUE(inject(fromPeer(e, CLIENT))) << "phase " << phase;
            return true;
        };
        const auto after = [&] {
            for (auto& b : events.wireBytes()) run.wire.push_back(std::move(b));
            const int32_t phase = phases().getCurrentPhase();
            if (lastPhase == QLZPhases::UPDATE && phase != QLZPhases::UPDATE)
                run.states.push_back(log.record(sharedStateBytes));
            lastPhase = phase;
            noteExpansion(run.grown);
        };
        play(seatActs, after);
        for (auto& b : events.wireBytes()) run.wire.push_back(std::move(b));
        run.finished = !stopped && phases().getCurrentPhase() == PhaseMgr::NO_PHASE;
        run.takeovers = takeovers(events.local());
        run.clientActs = next;
        run.states.push_back(log.record(sharedStateBytes));
        run.log = log.text();
        return run;
    }

    // The client's world fed the host's events in order; its seat hands in whenever it is
    // to act.
    Run client(const std::vector<statetest::Bytes>& hostWire) {
        TearDown();
        SetUp();
        joinSession(CLIENT);
        Run run;
        statetest::EventLog events;
        statetest::RunLog log;
        int32_t actedIn = -1;
        test::PlacementThroughHost placement;
        const auto actIfDue = [&] {
            const int32_t phase = phases().getCurrentPhase();
            if (phase != actedIn) actedIn = -1;
            if (!isInputPhase(phase) || actedIn == phase || !phases().isPlayerActive(CLIENT)) return;
            events.wireBytes();
            if (phase != QLZPhases::INITIAL_PLACEMENT) {
                act(phase, CLIENT);
                actedIn = phase;
                run.acts.push_back({phase, events.wireBytes()});
                return;
            }
            // A company for each word of the host, each a hand-in of its own.
            if (placement.step(CLIENT, homeCells(CLIENT))) actedIn = phase;
            std::vector<statetest::Bytes> sent = events.wireBytes();
            if (!sent.empty()) run.acts.push_back({phase, std::move(sent)});
        };
        for (const auto& b : hostWire) {
            actIfDue();
            auto e = GameEvent::create(b, Origin{HOST, true});
            const int32_t id = e->getID();
            const int32_t before = phases().getCurrentPhase();
            EXPECT_TRUE(inject(e)) << "event " << id << " in phase " << before;
            if (id == QLZRules::TURN_RESULTS) run.states.push_back(log.record(sharedStateBytes));
            noteExpansion(run.grown);
            rules().animate();  // the clock ticks between two events
            events.wireBytes();
        }
        actIfDue();
        rules().animate();
        run.states.push_back(log.record(sharedStateBytes));
        run.takeovers = takeovers(events.local());
        run.log = log.text();
        return run;
    }
};

TEST_F(NetworkedGameTest, AClientFedTheHostsEventsHoldsTheHostsStateAfterEveryRound) {
    std::vector<Act> acts;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const Run h = host(acts);
        const Run c = client(h.wire);
        if (!h.finished) {
            ASSERT_GT(c.acts.size(), acts.size()) << "the client's set-up came to a stop";
            acts = c.acts;
            continue;
        }
        EXPECT_EQ(failuresIn(h.log), "");
        EXPECT_EQ(failuresIn(c.log), "");
        // The expanding seat took a company of another seat and built one, on both machines.
        for (const Run* r : {&h, &c}) {
            EXPECT_EQ(r->grown, COMPANIES + 2);
            EXPECT_EQ(r->takeovers, 1);
        }
        // The client's seat handed in where the host took its hand-ins.
        EXPECT_EQ(c.acts.size(), h.clientActs);
        ASSERT_GT(h.states.size(), 2u);
        ASSERT_EQ(c.states.size(), h.states.size());
        for (size_t i = 0; i < h.states.size(); ++i) EXPECT_TRUE(c.states[i] == h.states[i]) << "after round " << i + 1;
        EXPECT_EQ(phases().getCurrentPhase(), PhaseMgr::NO_PHASE);
        EXPECT_EQ(c.log.find("the host's results lack"), std::string::npos);
        return;
    }
    FAIL() << "the host never finished";
}

}  // namespace