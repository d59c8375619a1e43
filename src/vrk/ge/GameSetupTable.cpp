/*
 * Turns the settings of a new game into the two payload objects of the set-up event, and turns
 * received payloads back into settings. One static table ties each event key to an int field and
 * its permitted range; packing and reading both walk it, so they share the same keys. The sending
 * side gathers values from the state and the session, then packs settings and grid separately. The
 * receiving side fills a local table and returns it only after the entries and cells have passed,
 * so a refusal gives the caller nothing but the reason.
 */
#include "vrk/ge/GameSetupTable.h"

#include <iterator>
#include <limits>

#include "platform/Collections.h"
#include "vrk/ge/PlayerSetupInfo.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

using platform::Value;

namespace {

// The full int range, for entries on which reading puts no limit: the comparisons with min and max
// then never fail.
constexpr int32_t ANY_MIN = std::numeric_limits<int32_t>::min();
constexpr int32_t ANY_MAX = std::numeric_limits<int32_t>::max();

// An entry of the table: an int field and the values it may take, or (no field) the
// scenario name.
struct Entry {
    const char* key;
    // Null marks the text entry. toHashVector and read branch on it before touching the field, and
    // min and max are then not looked at.
    int32_t GameSetupTable::*field;
    int32_t min;
    int32_t max;
};

constexpr const char* SCN_NAME = "scn_name";

// In the order the event lists them.
constexpr Entry kEntries[] = {
    {"scenario", &GameSetupTable::scenario, QLZState::CAMPAIGN, QLZState::ARMAGEDDON},
    {"mkt_behavior", &GameSetupTable::mktBehavior, QLZState::STABLE, QLZState::SLOW_GROWTH},
    {SCN_NAME, nullptr, 0, 0},
    {"num_turns", &GameSetupTable::numTurns, 1, ANY_MAX},
    {"instant_win", &GameSetupTable::instantWin, QLZState::NONE, QLZState::MKT_SHARE},
    {"game_over_win", &GameSetupTable::gameOverWin, QLZState::NONE, QLZState::MKT_SHARE},
    {"num_depts", &GameSetupTable::numDepts, ANY_MIN, ANY_MAX},
    {"num_companies", &GameSetupTable::numCompanies, ANY_MIN, ANY_MAX},
    {"cash_base", &GameSetupTable::cashBase, ANY_MIN, ANY_MAX},
    {"ceo_level", &GameSetupTable::ceoLevel, ANY_MIN, ANY_MAX},
    {"stock_value", &GameSetupTable::stockValue, 5, 100},
    {"difficulty", &GameSetupTable::difficulty, QLZState::EASY, QLZState::HARD},
    {"ai_setting", &GameSetupTable::aiSetting, 0, 3},
    {"game_length", &GameSetupTable::gameLength, ANY_MIN, ANY_MAX},
};
// Stops the build when an entry is added or removed without changing the declared count.
static_assert(std::size(kEntries) == GameSetupTable::NUM_ENTRIES);

}  // namespace

// Copies without a range check; the limits in kEntries are applied when read takes the values in.
GameSetupTable GameSetupTable::ofGame(const QLZState& state, SessionMgr& session) {
    GameSetupTable t;
    const PlayerSetupInfo& setup = state.getPlayerSetup();
    t.scenario = session.getParameterInt("scenario");
    t.mktBehavior = state.getMarketBehavior();
    t.scnName = state.getScenarioName();
    t.numTurns = state.getTurnLimit();
    t.instantWin = state.getInstantWin();
    t.gameOverWin = state.getGameOverWin();
    t.numDepts = setup.mNumDepts;
    t.numCompanies = setup.mNumCompanies;
    t.cashBase = setup.mCashBase;
    t.ceoLevel = setup.mCEOLevel;
    t.stockValue = setup.mStockValue;
    t.difficulty = session.getParameterInt("difficulty");
    t.aiSetting = session.getParameterInt("ai_setting");
    t.gameLength = session.getParameterInt("game_length");
    t.grid = state.getFullPlacementInfo();
    return t;
}

std::shared_ptr<util::HashVector> GameSetupTable::toHashVector() const {
    auto hv = std::make_shared<util::HashVector>();
    for (const Entry& e : kEntries) {
        if (e.field) {
            // The member pointer selects the field, so this one line packs all thirteen int
            // entries.
            hv->addWithKey(Value(e.key), this->*e.field);
        } else if (scnName) {
            hv->addWithKey(Value(e.key), Value(*scnName));
        }
    }
    return hv;
}

Value GameSetupTable::gridValue() const {
    // "[B" is the Java descriptor of a byte array, the element type of the outer array.
    auto rows = std::make_shared<platform::ObjectArray>("[B", GRID_SIZE);
    for (int32_t x = 0; x < GRID_SIZE; ++x) {
        auto row = std::make_shared<platform::ByteArray>(GRID_SIZE);
        for (int32_t y = 0; y < GRID_SIZE; ++y) (*row)[y] = grid[static_cast<size_t>(x)][static_cast<size_t>(y)];
        (*rows)[x] = row;
    }
    return Value(rows);
}

std::optional<GameSetupTable> GameSetupTable::read(const Value& settings, const Value& grid, std::string& why) {
    const auto hv = settings.tryAs<util::HashVector>();
    if (!hv) {
        why = "the settings are <" + settings.typeName() + ">, not a HashVector";
        return std::nullopt;
    }
    GameSetupTable t;
    for (const Entry& e : kEntries) {
        // A null value stands for an absent key: the name may be absent, while an int entry then
        // fails the kind check below.
        const Value v = hv->getWithKey(Value(e.key));
        if (!e.field) {
            if (v.isNull()) continue;
            if (!v.is(Value::Kind::String)) {
                why = std::string("\"") + e.key + "\" is <" + v.typeName() + ">, not text";
                return std::nullopt;
            }
            t.scnName = v.asString();
            continue;
        }
        if (!v.is(Value::Kind::Int)) {
            why = std::string("\"") + e.key + "\" is <" + v.typeName() + ">, not an int";
            return std::nullopt;
        }
        // Both ends are inclusive: stock_value takes 5 and 100 but refuses 4 and 101. The kind
        // check has to come first, since asInt needs an int.
        if (v.asInt() < e.min || v.asInt() > e.max) {
            why = std::string("\"") + e.key + "\" = " + std::to_string(v.asInt()) + " is out of range";
            return std::nullopt;
        }
        t.*e.field = v.asInt();
    }

    const auto rows = grid.tryAs<platform::ObjectArray>();
    // The exact length is required before any row is indexed, so a grid of 21 rows is refused just
    // like one of 19.
    if (!rows || rows->length() != GRID_SIZE) {
        why = "the placement grid is <" + grid.typeName() + ">, not " + std::to_string(GRID_SIZE) + " rows";
        return std::nullopt;
    }
    for (int32_t x = 0; x < GRID_SIZE; ++x) {
        // The cast gives null for a missing row as well as for an object of another type, so one
        // test covers both.
        const auto row = std::dynamic_pointer_cast<platform::ByteArray>((*rows)[x]);
        if (!row || row->length() != GRID_SIZE) {
            why = "row " + std::to_string(x) + " of the placement grid is not " + std::to_string(GRID_SIZE) + " bytes";
            return std::nullopt;
        }
        for (int32_t y = 0; y < GRID_SIZE; ++y) {
            // The signed type matters: a byte with all bits set is read as -1 and passes as
            // "none", while 8 is refused.
            const int8_t region = (*row)[y];
            if (region < MIN_REGION || region > MAX_REGION) {
                why = "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") of the placement grid holds region " +
                      std::to_string(region);
                return std::nullopt;
            }
            t.grid[static_cast<size_t>(x)][static_cast<size_t>(y)] = region;
        }
    }
    return t;
}

}  // namespace vrk::ge
