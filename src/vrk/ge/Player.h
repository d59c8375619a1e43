#pragma once

#include <cstdint>
#include <string>

#include "vrk/ge/GameObjectImpl.h"

namespace vrk::ge {

// One participant of the game: a human at a machine of the session or a seat played by
// the computer. The player manager owns the players, one per seat, and reads and sets
// their fields directly.
//
// Record (type code 110): id, name, universal name, index, score, computer flag, zombie
// flag. The disconnected flag is never written. A stream failure ends a read or write at
// that field (the fields read so far stay) and marks the stream failed.
class Player : public GameObjectImpl {
public:
    PLATFORM_CLASS_NAME("vrk.ge.Player")
    static constexpr const char* CNAME = "Player";
    static constexpr bool DB = false;
    static constexpr int DEBUG_LEVEL = 1;

    // A bare player: not registered, no names, index 0, score 0, every flag false.
    Player();

    // Registers the player, then: empty names, index -1, score 0, every flag false.
    void init() override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // The name, " : " and the score ("Ann : 12").
    std::string toString() const override;

    std::string mName;
    // The session manager's name for the participant's machine.
    std::string mUniversalName;
    // The seat, 0 to 5; -1 for no seat.
    int32_t mIndex = 0;
    int32_t mScore = 0;
    bool mIsAI = false;
    // The participant has left; the seat stays and counts as no longer in the game.
    bool mIsZombie = false;
    // The connection is lost; held in memory only.
    bool mIsDisconnected = false;
};

}  // namespace vrk::ge
