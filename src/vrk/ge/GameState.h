#pragma once

#include <memory>

#include "platform/Collections.h"
#include "vrk/ge/GameObjectImpl.h"
#include "vrk/ge/ResetListener.h"

namespace vrk::ge {

namespace event {
class GameEvent;
}

namespace io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace io

// The game in progress. The registry makes the one instance from the class that the
// configuration names ("game_states"; there is no fallback class) and initialises it; a
// new game reuses it. The state is a game object: init registers it with the game-object
// registry, and it keeps its place there through a reset. Every concrete state supplies
// its own record (read, write, getSerialType).
class GameState : public GameObjectImpl, public ResetListener {
public:
    static constexpr const char* CNAME = "GameState";

    GameState();
    ~GameState() override;

    // Registers the state. Called by the registry after the rules are initialised.
    void init() override;
    bool survivesReset() const override { return true; }

    // Builds a new game: called first by the game manager's createGame. A state that holds
    // game objects drops every link to the previous game's objects here: the registry frees
    // them when it returns. Base: nothing.
    virtual void gameInit();
    // A client takes the host's set-up: the GAME_SETUP event, whose first payload object
    // the game manager has checked to be a HashVector. False when the set-up was refused
    // (then no game is created). Base: true.
    virtual bool gameSetup(const std::shared_ptr<event::GameEvent>& e);
    // Base: nothing.
    virtual void saveGameState(io::VRKDataOutputStream& out);
    virtual void loadGameState(io::VRKDataInputStream& in);
    // Adds the state's connection preferences to prefs, after the rules'. Base: nothing.
    virtual void getConnectionPrefs(platform::Vector& prefs);

    // Between games, called by the game manager's reset after the game-object registry and
    // before the rules. Base: nothing.
    void reset() override;
};

}  // namespace vrk::ge
