/*
 * Follows a game's settings from the creator to a client. gameInit() on the creator's side takes
 * the built-in scenario, postCreate() sends it as a GAME_SETUP event, and gameSetup() on the
 * client either takes the whole event or refuses it without a change. settings() gathers the
 * values from state and session into one comparable snapshot, which the client tests take before
 * and after. The last test covers PlayerSetupInfo alone, as bytes and as text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "vrk/ge/GameSetupTable.h"
#include "vrk/ge/PlayerSetupInfo.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"

using platform::Value;
using statetest::Bytes;
using vrk::ge::GameSetupTable;
using vrk::ge::Mgr;
using vrk::ge::PlayerSetupInfo;
using vrk::ge::QLZState;
using vrk::ge::QLZStateProbe;
using vrk::ge::event::GameEvent;
using vrk::ge::util::HashVector;

namespace {

class GameSetupTest : public statetest::StateFixture {
protected:
    // The cells of each region number -1..7 in the state's grid.
    static std::vector<int32_t> regionSizes() {
        // Slot 0 counts the cells of -1 and slot 8 those of region 7. at() throws for a cell
        // outside that range instead of counting past the end.
        std::vector<int32_t> sizes(9, 0);
        for (const auto& row : state().getFullPlacementInfo())
            for (const int8_t cell : row) ++sizes.at(static_cast<size_t>(cell + 1));
        return sizes;
    }

    // GAME_SETUP with the creator's settings, as it goes out: payload 0 the table, 1 the grid.
    static std::shared_ptr<GameEvent> setupEvent(const std::shared_ptr<HashVector>& table, const Value& grid) {
        auto e = GameEvent::create(GameEvent::GAME_SETUP);
        e->setSenderPlayerNum(1);  // the host's seat in networked(false, 1)
        e->addPayload(Value(table));
        e->addPayload(grid);
        return e;
    }

    // The table with the entry of key replaced by value (left out for no value).
    static std::shared_ptr<HashVector> withEntry(const HashVector& table, const std::string& key, const Value& value) {
        // Builds a new table and leaves the given one as it was, with the other entries in their
        // order. A key that does not occur gives a plain copy, since nothing is added for it.
        auto out = std::make_shared<HashVector>();
        for (int32_t i = 0; i < table.size(); ++i) {
            const Value k = table.getKeyAt(i);
            if (k.asString() != key) {
                out->addWithKey(k, table.elementAt(i));
            } else if (!value.isNull()) {
                out->addWithKey(k, value);
            }
        }
        return out;
    }

    // The defaulted comparison covers values, name and grid, so one differing cell makes two
    // snapshots unequal. The values are told apart only by their position in the list.
    struct Settings {
        std::vector<int32_t> values;
        std::optional<std::string> name;
        QLZState::PlacementBytes grid;
        bool operator==(const Settings&) const = default;
    };
    static Settings settings() {
        QLZState& s = state();
        const PlayerSetupInfo& p = s.getPlayerSetup();
        std::vector<int32_t> values = {s.getScenario(), s.getMarketBehavior(), s.getTurnLimit(), s.getInstantWin(),
                                       s.getGameOverWin(), p.mNumDepts, p.mNumCompanies, p.mCashBase, p.mCEOLevel,
                                       p.mStockValue};
        // The session holds its own copy of some settings, such as the scenario, and both must
        // agree with the host. The difficulty, the computer players' setting and the game length
        // are read from the session alone.
        for (const char* key : {"scenario", "start_depts", "start_companies", "start_stock", "rounds", "ceo_level",
                                "difficulty", "ai_setting", "game_length"})
            values.push_back(session().getParameterInt(key));
        return {values, s.getScenarioName(), s.getFullPlacementInfo()};
    }
};

TEST_F(GameSetupTest, TheCreatorsNewGameTakesTheBuiltInScenario) {
    {
        iotest::LogCapture quiet;
        state().gameInit();
    }
    QLZState& s = state();
    for (const auto& [key, value] : std::vector<std::pair<const char*, int32_t>>{
             {"number_of_players", 6}, {"start_depts", 10}, {"scenario", 2}, {"start_companies", 3},
             {"start_stock", 30}, {"rounds", 20}, {"ceo_level", 3}})
        EXPECT_EQ(session().getParameterInt(key), value) << key;
    for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) EXPECT_EQ(corp(seat).getStockPrice(), 30);
    EXPECT_TRUE(s.evilSoftExists());
    EXPECT_EQ(s.getTurnLimit(), 20);
    EXPECT_EQ(s.getScenario(), QLZState::SWEEP_UP);
    EXPECT_EQ(s.getInstantWin(), QLZState::TARGET_LVLS);
    EXPECT_EQ(s.getGameOverWin(), QLZState::MKT_SHARE);
    EXPECT_EQ(s.getMarketBehavior(), QLZState::STABLE);
    EXPECT_EQ(s.getNumStartups(), 0);
    // The built-in scenario has no name, which is distinct from an empty one.
    EXPECT_EQ(s.getScenarioName(), std::nullopt);
    const PlayerSetupInfo& player = s.getPlayerSetup();
    EXPECT_EQ((std::vector<int32_t>{player.mNumCompanies, player.mNumDepts, player.mCashBase, player.mCEOLevel, player.mStockValue}),
              (std::vector<int32_t>{3, 10, 0, 3, 30}));
    const PlayerSetupInfo& rival = s.getEvilSetup();
    EXPECT_EQ((std::vector<int32_t>{rival.mNumCompanies, rival.mNumDepts, rival.mCashBase, rival.mCEOLevel, rival.mStockValue}),
              (std::vector<int32_t>{10, 40, 0, 0, 100}));
    // 19 cells in each home region, 65 in the rival's, none in 0 and 6.
    EXPECT_EQ(regionSizes(), (std::vector<int32_t>{400 - 5 * 19 - 65, 0, 19, 19, 19, 19, 19, 0, 65}));
    // Single cells pin down where the regions lie, which the counts above would not notice if the
    // grid were shifted or turned.
    EXPECT_EQ(QLZStateProbe::placement(s, 1, 8), 1);
    EXPECT_EQ(QLZStateProbe::placement(s, 11, 18), 2);
    EXPECT_EQ(QLZStateProbe::placement(s, 10, 12), -1);
    EXPECT_EQ(QLZStateProbe::placement(s, 11, 3), 7);

    // Whatever the id, the same scenario.
    for (const int32_t id : {0, 6, 99, -3}) {
        // Spoils a setting and a cell first, so that each pass has to write both again and cannot
        // succeed on what the pass before left.
        QLZStateProbe::turnLimit(s) = 7;
        QLZStateProbe::placement(s, 1, 8) = 4;
        s.loadScenario(id);
        EXPECT_EQ(s.getTurnLimit(), 20) << id;
        EXPECT_EQ(QLZStateProbe::placement(s, 1, 8), 1) << id;
    }
}

TEST_F(GameSetupTest, TheComputerSeatsAndTheSkinOfANewGame) {
    struct Case {
        bool single;
        int32_t aiSetting;
        bool restAreAI;
    };
    // In a networked game a setting of 3 turns rest_are_ai off, while 0 and 2 turn it on. A
    // single-player game has it on even with 3.
    for (const Case c : {Case{false, 3, false}, Case{true, 3, true}, Case{false, 0, true}, Case{false, 2, true}}) {
        if (c.single) {
            session().putParameter("single_player", true);
            session().notifyAllObservers("single_player");
        } else {
            networked(true);
        }
        session().putParameter("ai_setting", c.aiSetting);
        // The cases share one world. Without this, skin 4, taken in the first networked case,
        // would still be taken in the single-player case that follows and expects it free.
        QLZStateProbe::skinsTaken(state()).fill(std::string());
        state().setMySkin(4);
        {
            iotest::LogCapture quiet;
            state().gameInit();
        }
        EXPECT_EQ(session().getParameterBoolean("rest_are_ai"), c.restAreAI) << c.single << "/" << c.aiSetting;
        EXPECT_EQ(state().isSinglePlayer(), c.single);
        // In a networked game this machine holds its skin.
        EXPECT_EQ(state().isSkinTaken(4), !c.single);
        if (!c.single) {
            // The slot holds the name of the machine that took the skin, not just a mark that it
            // is gone.
            EXPECT_EQ(state().getSkinsTaken()[4], session().getMyUniversalName());
        }
    }
}

TEST_F(GameSetupTest, AClientTakesTheHostsSettingsAndGridFromTheEventsBytes) {
    // The host's new game and its GAME_SETUP as bytes.
    networked(true);
    // Set before gameInit() and the snapshot, so that these three have to reach the client through
    // the event as well.
    session().putParameter("difficulty", 2);
    session().putParameter("ai_setting", 1);
    session().putParameter("game_length", 3);
    {
        iotest::LogCapture quiet;
        state().gameInit();
    }
    // Snapshot and table are held by value because the host's world is gone by the time they are
    // used, after TearDown().
    const Settings host = settings();
    const GameSetupTable table = GameSetupTable::ofGame(state(), session());
    std::optional<Bytes> bytes;
    {
        // The event log lives only in this block and is gone before the world is torn down; just
        // the bytes are carried over.
        statetest::EventLog events;
        rules().postCreate();
        const auto sent = events.wire();
        // An assertion that stops the test, because the next line reads the first event.
        ASSERT_EQ(sent.size(), 1u);
        bytes = sent[0]->serialize();
    }
    ASSERT_TRUE(bytes);

    // A client's world: its own settings before, the host's after.
    TearDown();
    SetUp();
    networked(false, 1);
    // Together with the name below this makes the client differ from the host. The ASSERT_NE
    // further down confirms it, so equality at the end can only come from the event.
    session().putParameter("scenario", 5);
    QLZStateProbe::scenarioName(state()) = "Mine";
    const auto received = serial().readFromByteArray(*bytes).as<GameEvent>();
    ASSERT_TRUE(received);
    received->applyOrigin({1, true});  // the host's seat
    ASSERT_NE(settings(), host);
    {
        iotest::LogCapture log;
        // Goes in through the game manager, the way an event enters the game, and not by a direct
        // call of gameSetup().
        EXPECT_TRUE(Mgr::getGameMgr()->injectGameEvent(received));
        // The host's game has no name, so the client's "Mine" has to be cleared and not merely
        // left alone.
        EXPECT_EQ(log.count("Scenario name = null"), 1);
    }
    EXPECT_EQ(settings(), host);
    EXPECT_EQ(QLZStateProbe::placement(state(), 10, 12), -1);  // a signed byte on the way
    // The client's new game, made from them, loaded no scenario of its own.
    EXPECT_FALSE(state().evilSoftExists());
    for (int32_t seat = 0; seat < QLZState::MAX_PLAYERS; ++seat) EXPECT_EQ(corp(seat).getStockPrice(), 30);

    // A named scenario travels as text.
    GameSetupTable named = table;
    named.scnName = "Sweep";
    EXPECT_TRUE(state().gameSetup(setupEvent(named.toHashVector(), named.gridValue())));
    EXPECT_EQ(state().getScenarioName(), "Sweep");
}

TEST_F(GameSetupTest, OneBadEntryOrCellChangesNothing) {
    networked(false, 1);
    {
        iotest::LogCapture quiet;
        // Gives this client a complete scenario, from which the good table and grid are drawn
        // before its settings are changed below.
        state().hardCodeScenario();
    }
    GameSetupTable good = GameSetupTable::ofGame(state(), session());
    good.scnName = "Sweep";
    const auto goodTable = good.toHashVector();
    const Value goodGrid = good.gridValue();
    // The client's own settings differ from the host's.
    QLZStateProbe::turnLimit(state()) = 9;
    QLZStateProbe::scenarioName(state()) = "Mine";
    QLZStateProbe::placement(state(), 1, 8) = 3;
    session().putParameter("difficulty", 1);
    // Both snapshots are taken once and compared after the last refusal. A bad event that changed
    // something on the way shows up there, though not which one it was.
    const Settings before = settings();
    const Bytes beforeBytes = stateBytes();

    struct Entry {
        const char* key;
        Value value;  // no value: left out
    };
    // An entry can be bad in three ways: a number out of range, such as 4 or 101 for stock_value;
    // a fitting number of the wrong type, such as a ceo_level of 3 as a short or a game_length of
    // 3 as text; or no entry at all. Each event has one bad entry, so the logged refusal must name
    // exactly that key.
    const Entry badEntries[] = {
        {"scenario", Value::integer(7)},      {"scenario", Value::integer(-1)},     {"mkt_behavior", Value::integer(3)},
        {"num_turns", Value::integer(0)},     {"instant_win", Value::integer(-2)},  {"game_over_win", Value::integer(7)},
        {"stock_value", Value::integer(4)},   {"stock_value", Value::integer(101)}, {"difficulty", Value::integer(3)},
        {"ai_setting", Value::integer(4)},    {"ai_setting", Value::integer(-1)},   {"game_length", Value("3")},
        {"ceo_level", Value::shortValue(3)},  {"num_depts", Value()},               {"game_length", Value()},
        {"scn_name", Value::integer(4)},
    };
    for (const Entry& bad : badEntries) {
        iotest::LogCapture log;
        EXPECT_FALSE(state().gameSetup(setupEvent(withEntry(*goodTable, bad.key, bad.value), goodGrid))) << bad.key;
        EXPECT_EQ(log.count("gameSetup() refused: \"" + std::string(bad.key) + "\""), 1) << bad.key;
    }

    // Grids: a region out of -1..7, too few rows, a long row, rows of another kind, no grid.
    const auto gridWith = [&](const std::function<void(platform::ObjectArray&)>& change) {
        // Copies every row into a new array before the change. Sharing the rows would spoil
        // goodGrid, which the last step still needs whole.
        auto rows = std::make_shared<platform::ObjectArray>("[B", GameSetupTable::GRID_SIZE);
        const auto& source = *goodGrid.as<platform::ObjectArray>();
        for (int32_t x = 0; x < rows->length(); ++x)
            (*rows)[x] = std::make_shared<platform::ByteArray>(std::dynamic_pointer_cast<platform::ByteArray>(source[x])->data());
        change(*rows);
        return rows;
    };
    // The bad values lie one step outside the limits: 8 above 7, -2 below -1, 21 cells in a row of
    // 20, and 19 rows for 20. The -2 sits in the last row, so a check that stopped early would
    // miss it. The int row has the right length, which leaves only its type to refuse.
    const Value badGrids[] = {
        Value(gridWith([](auto& g) { (*std::dynamic_pointer_cast<platform::ByteArray>(g[4]))[9] = 8; })),
        Value(gridWith([](auto& g) { (*std::dynamic_pointer_cast<platform::ByteArray>(g[19]))[0] = -2; })),
        Value(gridWith([](auto& g) { g[3] = std::make_shared<platform::ByteArray>(21); })),
        Value(gridWith([](auto& g) { g[3] = std::make_shared<platform::IntArray>(20); })),
        Value(std::make_shared<platform::ObjectArray>("[B", 19)),
        Value(),
    };
    for (const Value& grid : badGrids) {
        iotest::LogCapture log;
        EXPECT_FALSE(state().gameSetup(setupEvent(goodTable, grid)));
        // For a grid only the start of the refusal line is checked, not what it names.
        EXPECT_EQ(log.count("gameSetup() refused: "), 1);
    }
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(stateBytes(), beforeBytes);

    // The same table and grid, whole, are taken.
    iotest::LogCapture quiet;
    // Shows that the refusals came from the changed entry or grid and not from the rest of the
    // event. It also proves that a refused event does not keep a later good one out.
    EXPECT_TRUE(state().gameSetup(setupEvent(goodTable, goodGrid)));
    EXPECT_EQ(state().getScenarioName(), "Sweep");
    EXPECT_EQ(QLZStateProbe::placement(state(), 1, 8), 1);
}

TEST_F(GameSetupTest, ThePlayerSetUpInTwentyBytes) {
    PlayerSetupInfo info;
    // A new object starts with all five fields at 0, which the cut-short read below relies on to
    // show an unread field.
    for (int32_t* f : {&info.mNumDepts, &info.mNumCompanies, &info.mCashBase, &info.mCEOLevel, &info.mStockValue}) EXPECT_EQ(*f, 0);
    info.mNumDepts = 10;
    info.mNumCompanies = 3;
    info.mCashBase = -250;
    info.mCEOLevel = 3;
    info.mStockValue = 30;
    const Bytes bytes = bytesOf([&](auto& out) { info.saveGameState(out); });
    // Five ints of four bytes, highest byte first, in the order in which they were set above. The
    // negative one is in two's complement: -250 is 0xffffff06, as 0x100 - 250 = 6.
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 10, 0, 0, 0, 3, 0xff, 0xff, 0xff, 0x06, 0, 0, 0, 3, 0, 0, 0, 30}));

    PlayerSetupInfo back;
    {
        iotest::LogCapture log;
        EXPECT_TRUE(readFrom(bytes, [&](auto& in) { back.loadGameState(in); }));
        // Loading logs the five values in the order they are read.
        EXPECT_EQ(log.count("10,3,-250,3,30,"), 1);
    }
    EXPECT_EQ(back.toString(), info.toString());
    EXPECT_EQ(info.toString(),
              "\n*********************\n*** PlayerSetupInfo\n*********************"
              "\n mNumDepts         = 10\n mNumCompanies     = 3\n mCashBase         = -250"
              "\n mCEOLevel         = 3\n mStockValue       = 30");

    // Cut short: what was read stays, the failure is logged and the stream marked failed.
    PlayerSetupInfo part;
    iotest::LogCapture log;
    // Ten bytes hold two whole ints and half of the third. The read of mCashBase fails there, and
    // the two 0xff bytes already present must not end up in the field, which stays 0.
    EXPECT_FALSE(readFrom(Bytes(bytes.begin(), bytes.begin() + 10), [&](auto& in) { part.loadGameState(in); }));
    EXPECT_EQ(log.count("IOException in vrk.ge.PlayerSetupInfo.loadGameState()"), 1);
    EXPECT_EQ(part.mNumDepts, 10);
    EXPECT_EQ(part.mNumCompanies, 3);
    EXPECT_EQ(part.mCashBase, 0);
}

}  // namespace
