#pragma once

#include <cstdint>
#include <vector>

namespace vrk::ge::io {
class VRKDataOutputStream;
}

namespace vrk::ge::screens {

// The game screen's own part of a saved game, as the load and save of whole games use it.
// A load checks this block before the world is replaced and lets the screen take it only
// once the world was loaded whole, so a bad file changes neither.
//
// PENDING-WIRING: the game screen implements this with its board, company layer and
// selection; until then tests and the tutorial tool use a stand-in.
class GameScreenBlock {
public:
    virtual ~GameScreenBlock() = default;

    // Writes the block; false when it could not be written whole.
    virtual bool saveGameState(io::VRKDataOutputStream& out) = 0;
    // Reads and checks a block into a pending state; the screen shows nothing of it yet.
    // False (logged) for a block that does not read whole.
    virtual bool checkGameState(const std::vector<uint8_t>& block) = 0;
    // The pending state read by the last successful check becomes the screen's.
    virtual void takeGameState() = 0;
    // The pending state is dropped (the world's load failed).
    virtual void dropGameState() = 0;
    // The next showing of the screen continues the loaded game instead of starting one.
    virtual void markLoadedGame() = 0;
};

}  // namespace vrk::ge::screens
