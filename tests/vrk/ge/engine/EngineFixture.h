#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/SerialFixture.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/GameObjMgr.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/GameRules.h"
#include "vrk/ge/GameState.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/EventProcessor.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/io/QLZSerialTypes.h"

namespace enginetest {

using vrk::ge::GameMgr;
using vrk::ge::GamePhases;
using vrk::ge::GameRules;
using vrk::ge::Player;
using vrk::ge::Mgr;
using vrk::ge::PhaseMgr;
using vrk::ge::PlayerMgr;
using vrk::ge::event::GameEvent;
using vrk::ge::event::SystemEvent;

// What the test's state and rules were asked to do, in order ("gameInit", "rules:100", ...).
std::vector<std::string>& calls();

// A game state with no contents that records the engine's calls.
class TestState : public vrk::ge::GameState {
public:
    PLATFORM_CLASS_NAME("enginetest.TestState")
    int32_t getSerialType() const override { return vrk::ge::io::QLZSerialTypes::QLZSTATE; }
    void gameInit() override { calls().push_back("gameInit"); }
    bool gameSetup(const std::shared_ptr<GameEvent>& e) override;
    void reset() override;
};

// Rules that act like a minimal game. Every event and connection call is recorded. In a
// game's own phases each tick of the rules finishes the phase for the first seat that may
// still act, as that player's submission would ("act:<phase>:<seat>"); a phase in which
// nobody may act is moved on ("move:<phase>"), and a game whose last round is over is ended
// with an END_GAME event.
class StepRules : public vrk::ge::GameRules {
public:
    PLATFORM_CLASS_NAME("enginetest.StepRules")
    bool testAndExecuteGameEvent(const std::shared_ptr<GameEvent>& e, bool execute) override;
    bool clientConnect(const std::shared_ptr<SystemEvent>& e, bool execute) override;
    bool clientDisconnect(const std::optional<std::string>& name) override;
    void postCreate() override { calls().push_back("postCreate"); }
    void animate() override;
    void reset() override;

private:
    bool mEndSent = false;
};

// The screens of this machine: every game event that reaches the output processors, as
// "R<round>" (START_ROUND), "P<phase>" (START_PHASE), "E<phase id>" (END_PHASE) or
// "G<id>:<int payload>".
class Screens : public vrk::ge::event::EventProcessor {
public:
    bool processSystemEvent(const std::shared_ptr<SystemEvent>&) override { return true; }
    bool processGameEvent(const std::shared_ptr<GameEvent>& e) override;
    bool processChatEvent(const std::shared_ptr<vrk::ge::event::ChatEvent>&) override { return true; }
    bool processUIEvent(const std::shared_ptr<vrk::ge::event::UIEvent>&) override { return true; }
    bool flushEvents() override { return true; }

    std::vector<std::string> seen;
};

// The registry started as at start-up, with the classes the session names (by default the
// test's state and rules and the base phase table), its clock stopped at once. The test
// drives the game with a clock of its own that is never started (tick()), on which the
// event manager and the game manager are registered as on the registry's clock.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override;

    // Restarts the registry with the given session parameters set before init.
    void start(const std::vector<std::pair<std::string, std::string>>& parameters);

    // One pass of the clock, 100 ms after the previous one.
    void tick();
    // Ticks until done() holds or max ticks have passed; the number of ticks taken.
    int ticksUntil(const std::function<bool()>& done, int max = 1000);

    // An input game event from this machine's screens, handed to the event manager.
    static void send(int32_t id, int32_t value = INT32_MIN);
    static void sendSystem(int32_t id, const std::string& text = "");
    // A networked session, as host or as client.
    static void setNetworked(bool creator);
    // On a client: the creator named in the session (seat CREATOR_SEAT of its client table),
    // and an event as the creator's connection delivers it.
    static constexpr const char* CREATOR_NAME = "host:2346";
    static constexpr int32_t CREATOR_SEAT = 1;
    static void knowCreator();
    static std::shared_ptr<GameEvent> fromCreator(std::shared_ptr<GameEvent> e);

    static GameMgr& game() { return *Mgr::getGameMgr(); }
    static PhaseMgr& phases() { return *Mgr::getPhaseMgr(); }
    static PlayerMgr& players() { return *Mgr::getPlayerMgr(); }
    static GamePhases& table() { return *Mgr::getGamePhases(); }
    static vrk::ge::SessionMgr& session() { return *Mgr::getSessionMgr(); }

    Screens screens;
    std::unique_ptr<vrk::ge::ClockMgr> mClock;
    int64_t mNow = 0;
};

}  // namespace enginetest
