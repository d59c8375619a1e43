#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/ResetListener.h"

namespace vrk::ge {

namespace util {
class Dice;
}

// The game event processor and the owner of the game's one dice. The registry makes it,
// initialises it and resets it; its event queues and its clock and event registrations
// arrive with the round engine.
class GameMgr : public ResetListener {
public:
    static constexpr const char* CNAME = "GameMgr";
    static constexpr int DEBUG_LEVEL = 1;

    GameMgr();
    ~GameMgr() override;
    // Makes the dice, seeded with the wall-clock time in milliseconds, and clears the
    // game-created flag.
    void init();
    void reset() override;

    // The phase manager's current phase and round.
    int32_t getCurrentPhase() const;
    int32_t getCurrentRound() const;
    // The one source of the game's random draws; null before init.
    util::Dice* getDice() const { return mDice.get(); }
    // The sum of count dice of that many sides when both are above 0, else 0.
    // IllegalStateException before init.
    int32_t getRandom(int32_t count, int32_t sides);

private:
    std::unique_ptr<util::Dice> mDice;
    bool gameCreatedFlag = false;
};

}  // namespace vrk::ge
