#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/Player.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/QLZState.h"
#include "vrk/ge/ai/AIBrain.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "support/QLZStateProbe.h"
#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/QLZRules.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/StrMgr.h"
#include "vrk/ge/util/StrTbl.h"

namespace test {

// The "Corp" string table, from which computer corporations draw their names: fifteen
// names for each of the six seats.
inline void addCorpNames() {
    auto names = std::make_shared<vrk::ge::util::StrTbl>("Corp");
    for (int32_t i = 0; i < 90; ++i) names->add("Corp" + std::to_string(i));
    vrk::ge::util::StrMgr::addTable("Corp", names);
}

// A game of computer seats only that a player watches: seat 0 stands for that player. The
// rules count it as a human (with no human left a game ends at its first win check), while
// the driver serves it like every other seat, with the computer's flag lent for the
// driver's tick; its planning is re-armed once the round's orders were processed, as the
// rules do for the computer seats.
//
// A seat that the computer plays outside the driver has its planning re-armed so (outside
// the phases that take and process the round's orders; the seat must hold the computer's
// flag).
inline void rearmPlanning(int32_t seat) {
    using vrk::ge::QLZPhases;
    const int32_t phase = vrk::ge::Mgr::getPhaseMgr()->getCurrentPhase();
    if (phase != QLZPhases::ORDER_SUBMISSION && phase != QLZPhases::ORDER_MODIFICATION &&
        phase != QLZPhases::ORDER_PROCESSING)
        vrk::ge::ai::AIBrain::resetPlanning(seat);
}

// One tick of the computer players' driver so, at the time given, on the caller's thread.
inline void watchedDriverTick(int64_t now) {
    using vrk::ge::Mgr;
    vrk::ge::Player& watcher = *Mgr::getPlayerMgr()->getPlayer(0);
    auto& state = dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState());
    watcher.mIsAI = true;
    rearmPlanning(0);
    state.getAIMgr()->animate(now);
    watcher.mIsAI = false;
}

// One pass runs the game's clock listeners in the registry's order at the time given, the
// driver's as watchedDriverTick, on the caller's thread; it answers how long the driver's
// tick took. Single-threaded.
inline std::chrono::nanoseconds watchedPass(int64_t now) {
    vrk::ge::Mgr::getEventMgr()->animate(now);
    vrk::ge::Mgr::getGameMgr()->animate(now);
    const auto start = std::chrono::steady_clock::now();
    watchedDriverTick(now);
    return std::chrono::steady_clock::now() - start;
}

// The registry's world as it is made at start-up, with the game's serializer, its clock
// stopped: the caller runs the passes.
inline void createStoppedWorld() {
    using vrk::ge::Mgr;
    Mgr::create();
    auto plugin = std::make_shared<vrk::ge::io::QLZSerial>();
    plugin->init();
    Mgr::getSerialMgr()->addSerialMgr(plugin);
    Mgr::init();
    Mgr::getClockMgr()->stop();
    Mgr::getClockMgr()->join();
}

// The host's game of the built-in scenario on its dice of that seed, without an instant win
// and lasting beyond the rounds to be played, its seat 0 the watcher's; the players hear of
// it and of its settings over the network.
inline void startHostedGame(int64_t seed, int32_t rounds) {
    using vrk::ge::Mgr;
    using vrk::ge::event::GameEvent;
    auto& state = dynamic_cast<vrk::ge::QLZState&>(*Mgr::getGameState());
    Mgr::getGameMgr()->getDice()->setSeed(seed);
    Mgr::getSessionMgr()->setGameStarted(true);
    Mgr::getGameMgr()->injectGameEvent(GameEvent::create(GameEvent::CREATE_GAME));
    const int32_t length = rounds + 2;
    Mgr::getSessionMgr()->putParameter("rounds", length);
    vrk::ge::QLZStateProbe::turnLimit(state) = length;
    vrk::ge::QLZStateProbe::instantWin(state) = vrk::ge::QLZState::NONE;
    dynamic_cast<vrk::ge::QLZRules&>(*Mgr::getGameRules()).postCreate();
    Mgr::getGameMgr()->injectGameEvent(GameEvent::create(GameEvent::START_GAME));
    vrk::ge::PlayerMgr& players = *Mgr::getPlayerMgr();
    players.setAI(0, true);
    players.getPlayer(0)->mIsAI = false;  // the watcher
}

}  // namespace test
