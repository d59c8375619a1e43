#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/Player.h"

namespace vrk::ge::ai {

class AIPData;

// The player of a seat that this machine drives as a computer player: the seat's set-up
// flags and its planning data. The player manager builds one from the seat's player when
// the computer takes the seat (PlayerMgr::setAI through the maker this class registers),
// and the serializer builds one to read a saved seat into.
//
// Record (type AIPLAYER): the Player record, then round started and level as 32-bit ints,
// the two set-up flags, a flag telling whether planning data follows and, when it does,
// the data as one typed value. Reading refuses data that is not an AIPData. A failure ends
// the read or write at that field and marks the stream failed, so that the load (or the
// save) that holds the seat fails too.
//
// Clock thread, or while a saved game is read or written.
class AIPlayer : public Player {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.AIPlayer")
    static constexpr const char* CNAME = "AIPlayer";
    static constexpr int DEBUG_LEVEL = 1;

    // Skill levels (mLevel).
    static constexpr int32_t BEGINNER = 0;
    static constexpr int32_t INTERMEDIATE = 1;
    static constexpr int32_t EXPERT = 2;

    // A bare seat for the serializer to read into: not registered, no data.
    AIPlayer();
    // Puts the computer on p's seat: p's id leaves the game-object registry, the new player
    // is registered under a new id (init) and takes p's name and score; both set-up flags
    // false. The caller puts it in the seat. (A factory, not a constructor: an object is
    // registered through its shared owner.)
    static std::shared_ptr<AIPlayer> create(Player& p);
    ~AIPlayer() override;

    // Player::init, then computer flag set, round started 0, level BEGINNER.
    void init() override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // Empty.
    std::string toString() const override;

    int32_t mRoundStarted = 0;
    int32_t mLevel = BEGINNER;
    // The corporation set-up has been done.
    bool mSetup = false;
    // The one-shot step of the current set-up phase has been done.
    bool mSetup2 = false;
    // None until the corporation set-up (or a startup's conversion) makes the seat's data.
    std::shared_ptr<AIPData> mData;
};

}  // namespace vrk::ge::ai
