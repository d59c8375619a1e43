#pragma once

#include <cstdint>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {

class GamePhases;

// Counts the rounds of a game and holds the phase table, which keeps the current phase and
// player. The registry makes one instance (Mgr::getPhaseMgr) and initialises it. Clock
// thread only.
// A saved game or the host's state is read into the running object (type code 150).
class PhaseMgr : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.PhaseMgr")
    static constexpr const char* CNAME = "PhaseMgr";
    static constexpr int DEBUG_LEVEL = 1;

    // Current-player values: every incomplete player may act; the engine runs the phase.
    static constexpr int32_t SIMULTANEOUS = -1;
    static constexpr int32_t ENGINE = -2;
    // Phase ids of the engine; the game's own phases start at 1000.
    static constexpr int32_t NO_PHASE = 0;
    static constexpr int32_t GAME_SETUP = 1;
    static constexpr int32_t GAME_OVER = 2;
    static constexpr int32_t LOAD_GAME = 3;
    static constexpr int32_t GAME_REFORMING = 4;

    PhaseMgr();
    // No rounds, round 0; takes the registry's phase table and sets it to NO_PHASE with
    // current player -1.
    void init();

    int32_t getNumRounds() const { return mNumRounds; }
    // 0 before the first round; rounds count from 1.
    int32_t getCurrentRound() const { return mCurrentRound; }
    // The phase table's current phase and player (NO_PHASE and -1 without a table).
    int32_t getCurrentPhase() const;
    int32_t getCurrentPlayer() const;
    bool isLastRound() const { return mCurrentRound == mNumRounds; }
    // Sets the current round and announces it to this machine's screens (START_ROUND with
    // the round, internal and output); a failure to send is logged and keeps the round.
    void setRound(int32_t round);

    // The record's body is defined with its contents; until then reading and writing fail
    // with an IOException, so that nothing takes an empty record for a saved one.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

private:
    int32_t mNumRounds = 0;
    int32_t mCurrentRound = 0;
    int32_t mNumPhases = 0;
    GamePhases* mGamePhases = nullptr;
};

}  // namespace vrk::ge
