#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Collections.h"
#include "platform/Object.h"
#include "vrk/ge/ResetListener.h"

namespace vrk::ge {

namespace event {
class GameEvent;
class SystemEvent;
}  // namespace event

class PhaseMgr;

// The rules of a game: the game manager hands them every game event whose id it does not
// handle itself, the session's connection events, and its clock tick, in which the rules
// run the engine step of the current phase. The registry makes one instance from the class
// that the configuration names ("game_rules"); this base class is the fallback and the
// contract that a game's own rules implement.
//
// Every handler takes an execute flag: with false it only tests its conditions and answers
// whether the event would be carried out, with true it also acts when they hold. Handlers
// run on the clock thread.
class GameRules : public platform::Object, public ResetListener {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GameRules")
    static constexpr const char* CNAME = "GameRules";
    static constexpr int DEBUG_LEVEL = 1;
    // The game-event ids that the base rules accept.
    static constexpr int32_t PICK_NUMBER = 16;
    static constexpr int32_t PICK_GROUP = 17;

    GameRules();
    ~GameRules() override;

    // Takes the registry's phase manager. Called by the registry after the game, player and
    // phase managers are initialised.
    virtual void init();

    // A game event of the rules' own ids. Base: once the game is over every event is
    // refused ("Illegal event" logged); otherwise PICK_NUMBER and PICK_GROUP are accepted
    // and every other id refused. The event may be null only by mistake: it is refused.
    virtual bool testAndExecuteGameEvent(const std::shared_ptr<event::GameEvent>& e, bool execute);

    // Whether the event comes from the session's creator: in a single-player game every
    // event does; on the creator, the events made on this machine (never one decoded from a
    // peer's bytes); on a client, those that the connection of the creator delivered (the
    // sender the transport proved).
    static bool isFromCreator(const event::GameEvent& e);

    // The session's connection events, passed on by the game manager. Base: true.
    virtual bool clientConnect(const std::shared_ptr<event::SystemEvent>& e, bool execute);
    virtual bool clientReconnect(const std::shared_ptr<event::SystemEvent>& e, bool execute);
    // name: the departing client's universal name, none when the event carried none.
    virtual bool clientDisconnect(const std::optional<std::string>& name);
    virtual bool assumeCreatorship();
    virtual bool reformGame();
    virtual bool restartGame(int32_t round);

    // After the game manager has built a new game (the state's gameInit, the phase
    // manager's createGame). Base: nothing.
    virtual void postCreate();
    // The engine step of the current phase, called on every tick of the game manager's
    // clock (every 100 ms). Base: nothing.
    virtual void animate();
    // Adds the rules' connection preferences to prefs. Base: nothing.
    virtual void getConnectionPrefs(platform::Vector& prefs);

    // Between games, called by the game manager's reset, last. Base: nothing.
    void reset() override;

protected:
    PhaseMgr* mPhaseMgr = nullptr;
};

}  // namespace vrk::ge
