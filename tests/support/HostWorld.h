#pragma once

#include <cstdint>
#include <memory>

#include "vrk/ge/ClockMgr.h"
#include "vrk/ge/Executive.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/Dice.h"

namespace test {

// The registry of a single-player game of the seats on the host, every seat after the
// first the computer's, the game's serializer plugged in, its dice seeded, and its clock
// stopped again at once so that only the caller ticks the game. Mgr::destroy ends it.
inline void createHostWorld(int32_t seats, int64_t seed) {
    using vrk::ge::Mgr;
    Mgr::create();
    auto plugin = std::make_shared<vrk::ge::io::QLZSerial>();
    plugin->init();
    Mgr::getSerialMgr()->addSerialMgr(plugin);
    vrk::ge::SessionMgr& session = *Mgr::getSessionMgr();
    session.putParameter("single_player", true);
    session.putParameter("number_of_players", seats);
    session.putParameter("rest_are_ai", true);
    session.putParameter("rounds", 1000);
    Mgr::init();
    Mgr::getClockMgr()->stop();
    Mgr::getClockMgr()->join();
    Mgr::getGameMgr()->getDice()->setSeed(seed);
    vrk::ge::Executive::initPhotos();
}

}  // namespace test
