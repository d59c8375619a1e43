/*
 * Ticks the rules with animate() and checks each engine phase by three traces: the phase the game
 * is in, the IN and OUT lines in the log, and the events on the wire. The tests place the game in
 * a phase, start from a known point of the event log, tick, and then compare what came out. wire()
 * hands over what was sent since it was last read, so the order of those reads matters. The market
 * test takes the client's side and replays a host's ORDER_PROCESSING event. Where a case needs an
 * untouched world it calls TearDown() and SetUp() itself.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/Market.h"
#include "vrk/ge/PlayerMgr.h"

using platform::Value;
using vrk::ge::CompBid;
using vrk::ge::Corporation;
using vrk::ge::Market;
using vrk::ge::Mgr;
using vrk::ge::OrderSet;
using vrk::ge::PhaseMgr;
using vrk::ge::QLZPhases;
using vrk::ge::QLZRules;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;
using vrk::ge::util::HashVector;

namespace {

class EnginePhasesTest : public statetest::RoundFixture {
protected:
    // Jumps straight to the phase without running those before it. The capture ends with the call,
    // so what is logged here stays out of the counts of a capture opened later.
    static void enter(int32_t phase) {
        iotest::LogCapture quiet;
        phases().setPhase(phase);
    }
    // The rules' phase lines ("ORDER_MODIFICATION IN", ...) of a log, in order.
    static std::vector<std::string> phaseLines(const std::string& text) {
        // Group 1 is the whole "NAME IN" or "NAME OUT", which is what callers compare; group 2
        // only serves the choice. The regex must outlive the iterators that walk the text with it.
        static const std::regex line("QLZRules:([A-Z_]+ (IN|OUT))\n");
        std::vector<std::string> out;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }
    // An event of this id without an int payload yields 0, so the size of the result still counts
    // the events.
    static std::vector<int32_t> wireIds(const std::vector<std::shared_ptr<GameEvent>>& wire, int32_t id) {
        std::vector<int32_t> out;
        for (const auto& e : wire)
            if (e->getID() == id) out.push_back(e->hasPayloadInt() ? e->getPayloadInt() : 0);
        return out;
    }
    // The host's ORDER_PROCESSING replayed on a client with the host's table.
    void replayOrderProcessing(const std::shared_ptr<HashVector>& results) {
        // One empty order set per seat goes out as payload 1, behind the results table, so no
        // order takes part in the outcome.
        auto sets = std::make_shared<platform::Vector>();
        for (int32_t i = 0; i < QLZState::MAX_PLAYERS; ++i) sets->add(Value(std::make_shared<OrderSet>()));
        auto e = eventOf(QLZRules::MULTIPLAYER, 1, QLZPhases::ORDER_PROCESSING, Value(results));
        e->addPayload(Value(sets));
        ASSERT_TRUE(execute(fromPeer(e, 1, true)));
    }
    // Goes through x first, then y. Two boards can thus be compared with ==, and the last entry is
    // the tile with the highest x and, within it, the highest y.
    static std::vector<std::pair<int32_t, int32_t>> activeTiles() {
        std::vector<std::pair<int32_t, int32_t>> out;
        const Market& m = *state().getMarket();
        for (int32_t x = 0; x < Market::MARKET_WIDTH; ++x)
            for (int32_t y = 0; y < Market::MARKET_HEIGHT; ++y)
                if (m.isActive(x, y)) out.emplace_back(x, y);
        return out;
    }
    // Takes active tiles off the board, last first, until n are left.
    static void keepTiles(int32_t n) {
        // Works from a list taken before the first removal. It can only lower the count: with
        // fewer than n tiles at the start the loop does nothing and the assertion fails.
        Market& m = *state().getMarket();
        auto tiles = activeTiles();
        while (m.getNumActiveTiles() > n && !tiles.empty()) {
            m.removeTile(tiles.back().first, tiles.back().second);
            tiles.pop_back();
        }
        ASSERT_EQ(m.getNumActiveTiles(), n);
    }
};

TEST_F(EnginePhasesTest, TheHostRunsEachEnginePhaseInOneTickAndSendsItsTable) {
    networked(true);
    {
        iotest::LogCapture quiet;
        // The game leaves ORDER_SUBMISSION once all three seats have ended it, before any tick.
        for (int32_t seat : {0, 1, 2}) phases().endPhase(QLZPhases::ORDER_SUBMISSION, seat);
    }
    ASSERT_EQ(phases().getCurrentPhase(), QLZPhases::ORDER_MODIFICATION);
    events();
    std::vector<int32_t> visited;
    std::string text;
    // The phase is noted before its tick, so one that needed two ticks would appear twice in
    // visited. The limit of 20, twice the ten ticks expected, ends the loop if a phase never moves
    // on.
    for (int tick = 0; tick < 20 && phases().getCurrentPhase() != QLZPhases::ORDER_SUBMISSION; ++tick) {
        visited.push_back(phases().getCurrentPhase());
        iotest::LogCapture log;
        rules().animate();
        text += log.text();
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{QLZPhases::ORDER_MODIFICATION, QLZPhases::ORDER_PROCESSING, QLZPhases::EVENT_GEN,
                                             QLZPhases::HAZARDS, QLZPhases::CORP_OPS, QLZPhases::STARTUP_OPS, QLZPhases::STOCK,
                                             QLZPhases::GRAPHICS, QLZPhases::END, QLZPhases::UPDATE}));
    // STARTUP_OPS, GRAPHICS and END are visited but log no line, which leaves seven phases with
    // two lines each.
    EXPECT_EQ(phaseLines(text),
              (std::vector<std::string>{"ORDER_MODIFICATION IN", "ORDER_MODIFICATION OUT", "ORDER_PROCESSING IN",
                                        "ORDER_PROCESSING OUT", "EVENT_GEN IN", "EVENT_GEN OUT", "HAZARDS IN", "HAZARDS OUT",
                                        "CORP_OPS IN", "CORP_OPS OUT", "STOCK IN", "STOCK OUT", "UPDATE IN", "UPDATE OUT"}));
    const auto wire = events().wire();
    // Fewer phases send a table than log lines: UPDATE has its IN and OUT but no MULTIPLAYER
    // event.
    EXPECT_EQ(wireIds(wire, QLZRules::MULTIPLAYER),
              (std::vector<int32_t>{QLZPhases::ORDER_MODIFICATION, QLZPhases::ORDER_PROCESSING, QLZPhases::EVENT_GEN,
                                    QLZPhases::HAZARDS, QLZPhases::CORP_OPS, QLZPhases::STOCK}));
    EXPECT_EQ(wireIds(wire, QLZRules::TURN_RESULTS).size(), 1u);
    EXPECT_EQ(phases().getCurrentRound(), 2);
}

TEST_F(EnginePhasesTest, AFailingPhaseSendsWhatItHasOnceAndMovesOn) {
    networked(true);
    // Holds the corporation while its slot is null, so that the same object can be put back.
    const std::shared_ptr<Corporation> last = state().getCorporations()[5];

    // The orders' phase fails at once: the clients still get its table and the order sets.
    enter(QLZPhases::ORDER_PROCESSING);
    events();
    // The empty slot is what makes order processing fail.
    state().setCorp(5, nullptr);
    {
        iotest::LogCapture log;
        rules().animate();
        EXPECT_EQ(log.count("Exception in order proc phase: "), 1);
        EXPECT_EQ(log.count("------> exception in order proc phase"), 1);
        // The OUT line is still written after the failure.
        EXPECT_EQ(phaseLines(log.text()), (std::vector<std::string>{"ORDER_PROCESSING IN", "ORDER_PROCESSING OUT"}));
    }
    state().setCorp(5, last);
    auto wire = events().wire();
    ASSERT_EQ(wireIds(wire, QLZRules::MULTIPLAYER), std::vector<int32_t>{QLZPhases::ORDER_PROCESSING});
    EXPECT_EQ(wire[0]->getPayload(1).as<platform::Vector>()->size(), QLZState::MAX_PLAYERS);
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::EVENT_GEN);

    // Any other phase that fails sends its table so far once and moves on; the next tick
    // runs the next phase.
    enter(QLZPhases::HAZARDS);
    // Reads the log empty; the check below expects the tables of the next two ticks and nothing
    // older.
    events().wire();
    // The copy keeps the calamities while the state has none. The first tick then fails in
    // HAZARDS, and they are back before the second, which must run CORP_OPS without another
    // exception.
    const auto calamities = QLZStateProbe::calamities(state());
    QLZStateProbe::calamities(state()).reset();
    {
        iotest::LogCapture log;
        rules().animate();
        QLZStateProbe::calamities(state()) = calamities;
        rules().animate();
        EXPECT_EQ(log.count("Exception caught in animate():"), 1);
    }
    wire = events().wire();
    // HAZARDS appears once, so the tick after the failure did not send its table again.
    EXPECT_EQ(wireIds(wire, QLZRules::MULTIPLAYER), (std::vector<int32_t>{QLZPhases::HAZARDS, QLZPhases::CORP_OPS}));
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::STARTUP_OPS);
}

TEST_F(EnginePhasesTest, ACompanyAuctionLooksForItsEndOnEveryFiftyFirstTick) {
    networked(true);
    auto& bids = QLZStateProbe::compsBidOn(state());
    for (int32_t owner : {1, 2}) {
        auto b = std::make_shared<CompBid>();
        b->mOwner = owner;
        b->init();
        bids.push_back(b);
    }
    enter(QLZPhases::BID_COMPANY);
    int tick = 0;
    std::vector<int> looks;
    for (int32_t owner : {1, 2}) {
        // The owner has chosen; only the rules' look ends the auction.
        phases().getGamePhases()->getPlayerComplete()->data()[static_cast<size_t>(owner)] = true;
        // Ends when the bid passes to another owner, when no bid is left or when the phase
        // changes; 200 is the limit for an auction that never ends.
        while (tick < 200 && state().getCurrentBid() && state().getCurrentBid()->mOwner == owner &&
               phases().getCurrentPhase() == QLZPhases::BID_COMPANY) {
            ++tick;
            iotest::LogCapture quiet;
            rules().animate();
        }
        looks.push_back(tick);
    }
    // The tick count runs on over both auctions: the first ends at 51, the second 51 ticks later
    // at 102.
    EXPECT_EQ(looks, (std::vector<int>{51, 102}));
    EXPECT_EQ(phases().getCurrentPhase(), QLZPhases::EVENT_GEN);
}

TEST_F(EnginePhasesTest, TheMarketChangesByItsBehaviourAndARecordedDie) {
    // A shrinking market: as many tiles, in the way of the round, as a direct shrinking with
    // the same draws.
    struct Shrink {
        int32_t round;
        int32_t count;
        bool ring;
    };
    // The round decides both values: 7 takes 10 tiles with the ring flag, 8 takes 10 without it,
    // and 16 takes 5 without it.
    for (const Shrink& c : {Shrink{7, 10, true}, Shrink{8, 10, false}, Shrink{16, 5, false}}) {
        SCOPED_TRACE(c.round);
        TearDown();
        SetUp();
        networked(false, 1);
        QLZStateProbe::marketBehavior(state()) = QLZState::SHRINKING;
        phases().setRound(c.round);
        const int32_t before = state().getMarket()->getNumActiveTiles();
        auto results = std::make_shared<HashVector>();
        {
            iotest::LogCapture quiet;
            replayOrderProcessing(results);
        }
        EXPECT_EQ(state().getMarket()->getNumActiveTiles(), before - c.count);
        const auto stepped = activeTiles();
        TearDown();
        SetUp();
        iotest::LogCapture quiet;
        // Uses the table that the replay was given, on a new board. Comparing positions is
        // stricter than the count above, which would accept any 10 tiles.
        state().shrinkMarket(*results, c.count, c.ring);
        EXPECT_EQ(activeTiles(), stepped);
    }

    // Slow growth: one die of 10 minus 3, kept between 49 and 207 active tiles.
    struct Grow {
        int32_t tiles;
        int32_t die;
        int32_t after;
        const char* line;
    };
    // With 50 tiles a die of 1 gives 50 + 1 - 3 = 48, raised to 49, so -1 is logged. With 205 a
    // die of 10 gives 212, cut to 207, so 2 is logged. At a limit, or with a die of 3, nothing
    // changes and no line appears. INT32_MIN - 3 does not fit an int32_t: that case logs an
    // exception and leaves the 100 tiles.
    for (const Grow& c : {Grow{50, 1, 49, "-->Subtracting -1 tiles (50)"}, Grow{205, 10, 207, "-->Adding 2 tiles (205)"},
                          Grow{49, 1, 49, nullptr}, Grow{207, 10, 207, nullptr}, Grow{100, 3, 100, nullptr},
                          Grow{100, INT32_MIN, 100, nullptr}}) {
        SCOPED_TRACE(c.tiles);
        TearDown();
        SetUp();
        networked(false, 1);
        QLZStateProbe::marketBehavior(state()) = QLZState::SLOW_GROWTH;
        keepTiles(c.tiles);
        auto results = std::make_shared<HashVector>();
        results->addWithKey(Value("growthDie"), c.die);
        iotest::LogCapture log;
        replayOrderProcessing(results);
        EXPECT_EQ(state().getMarket()->getNumActiveTiles(), c.after);
        EXPECT_EQ(log.count("Slow growth market"), 1);
        EXPECT_EQ(log.count("Exception while changing market:"), c.die == INT32_MIN ? 1 : 0);  // a forged die
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1);
        }
        // Also rules out a line with another number, since the two kinds together may appear only
        // once.
        EXPECT_EQ(log.count("-->Subtracting") + log.count("-->Adding"), c.line ? 1 : 0);
        EXPECT_EQ(log.count("lack \"growthDie\""), 0);  // the die came from the host's table
    }
}

}  // namespace
