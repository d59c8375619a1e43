#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace vrk::ge {

namespace util {
class HashVector;
}
class QLZState;
class SessionMgr;

// The settings of a new game as the host's GAME_SETUP event carries them to the other
// machines: payload object 0 is a HashVector of fourteen entries in a fixed order (see
// the .cpp; "scn_name" is text, every other entry an int), payload object 1 the placement grid
// as twenty rows (by x) of twenty signed bytes (by y).
//
// A game without a scenario name leaves "scn_name" out (a HashVector holds no null value,
// and the serializer drops a pair without a value), so an absent "scn_name" reads as no
// name. Reading checks every entry and every cell before anything is taken: a wrong kind,
// a missing entry or a value outside its range refuses the whole set-up.
class GameSetupTable {
public:
    static constexpr const char* CNAME = "GameSetupTable";
    static constexpr int32_t NUM_ENTRIES = 14;
    static constexpr int32_t GRID_SIZE = 20;
    // The region numbers a cell of the placement grid may hold: -1 (none) to 7 (the rival's).
    static constexpr int32_t MIN_REGION = -1;
    static constexpr int32_t MAX_REGION = 7;

    using Grid = std::array<std::array<int8_t, GRID_SIZE>, GRID_SIZE>;

    int32_t scenario = 0;
    int32_t mktBehavior = 0;
    std::optional<std::string> scnName;
    int32_t numTurns = 0;
    int32_t instantWin = 0;
    int32_t gameOverWin = 0;
    int32_t numDepts = 0;
    int32_t numCompanies = 0;
    int32_t cashBase = 0;
    int32_t ceoLevel = 0;
    int32_t stockValue = 0;
    int32_t difficulty = 0;
    int32_t aiSetting = 0;
    int32_t gameLength = 0;
    Grid grid{};

    // The creator's settings: the session's "scenario", "difficulty", "ai_setting" and
    // "game_length", the rest from the state (its player set-up and its placement grid).
    static GameSetupTable ofGame(const QLZState& state, SessionMgr& session);

    // The fourteen entries in their order (without "scn_name" when there is no name).
    std::shared_ptr<util::HashVector> toHashVector() const;
    // The grid as a payload object: an array of twenty byte rows.
    platform::Value gridValue() const;

    // The settings of a received event's two payload objects; no value, and the first fault
    // in why, when any entry or cell is missing, of the wrong kind or out of range.
    static std::optional<GameSetupTable> read(const platform::Value& settings, const platform::Value& grid,
                                              std::string& why);
};

}  // namespace vrk::ge
