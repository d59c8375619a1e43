#pragma once

#include <cstdint>
#include <string>

#include "vrk/ge/Savable.h"

namespace vrk::ge {

// The starting resources that a scenario gives a corporation: departments, companies, cash
// base, the level of the starting chief executive and the starting stock price. The game
// state keeps one for the players' corporations and one for the computer-run rival.
//
// Saved form (saveGameState / loadGameState): the five fields as big-endian int32 in the
// order departments, companies, cash base, CEO level, stock value (20 bytes). A stream
// failure is logged ("IOException in vrk.ge.PlayerSetupInfo.<operation>()" and the trace)
// and ends the call; the fields read before it keep their new values.
class PlayerSetupInfo : public Savable {
public:
    static constexpr const char* CLASS_NAME = "vrk.ge.PlayerSetupInfo";
    static constexpr const char* CNAME = "PlayerSetupInfo";
    static constexpr int DEBUG_LEVEL = 1;

    void saveGameState(io::VRKDataOutputStream& out) override;
    void loadGameState(io::VRKDataInputStream& in) override;
    // A block of lines, each beginning with a line break: a banner, then one line per field.
    std::string toString() const;

    int32_t mNumDepts = 0;
    int32_t mNumCompanies = 0;
    int32_t mCashBase = 0;
    int32_t mCEOLevel = 0;
    int32_t mStockValue = 0;
};

}  // namespace vrk::ge
