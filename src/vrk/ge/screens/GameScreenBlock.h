#pragma once

#include <cstdint>
#include <vector>

namespace vrk::ge {
class GameObjMgr;
}
namespace vrk::ge::io {
class VRKDataOutputStream;
}

namespace vrk::ge::screens {

// The game screen's own part of a saved game, as the load and save of whole games use it
// (the game screen VCGame; the tutorial's tool writes a new game's without a screen).
// A load checks this block before the world is replaced, asks whether the world read holds
// what the block names before the world is taken, and lets the screen take the block only
// once the world was loaded whole, so a bad file changes neither.
class GameScreenBlock {
public:
    virtual ~GameScreenBlock() = default;

    // Writes the block; false when it could not be written whole.
    virtual bool saveGameState(io::VRKDataOutputStream& out) = 0;
    // Reads and checks a block into a pending state; the screen shows nothing of it yet.
    // False (logged) for a block that does not read whole.
    virtual bool checkGameState(const std::vector<uint8_t>& block) = 0;
    // Whether the registry of the world read, not yet taken, holds every object that the
    // pending block names (false logged).
    virtual bool fitsWorld(const GameObjMgr& /*world*/) const { return true; }
    // Called once the world read was accepted, right before it replaces the running one: the
    // screen lets go of every object of the running world, which goes.
    virtual void releaseWorld() {}
    // The pending state read by the last successful check becomes the screen's.
    virtual void takeGameState() = 0;
    // The pending state is dropped (the world's load failed).
    virtual void dropGameState() = 0;
    // The next showing of the screen continues the loaded game instead of starting one.
    virtual void markLoadedGame() = 0;
};

}  // namespace vrk::ge::screens
