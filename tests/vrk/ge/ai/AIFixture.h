#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/QLZPhases.h"
#include "vrk/ge/ai/AIMgr.h"
#include "vrk/ge/ai/AIPlayer.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/state/RoundFixture.h"

namespace aitest {

// What the computer players' tests share: computer seats, the driver of the game state, its
// ticks and a game in a phase.
struct AISeats {
    static vrk::ge::PlayerMgr& players() { return *vrk::ge::Mgr::getPlayerMgr(); }
    static vrk::ge::PhaseMgr& phaseMgr() { return *vrk::ge::Mgr::getPhaseMgr(); }
    static vrk::ge::ai::AIMgr& driver() {
        return *dynamic_cast<vrk::ge::QLZState&>(*vrk::ge::Mgr::getGameState()).getAIMgr();
    }

    // The seats become computer seats that this machine drives.
    static void computerSeats(std::initializer_list<int32_t> seats) {
        for (int32_t s : seats) {
            players().setAI(s, true);
            ASSERT_TRUE(players().IControlAI(s)) << "seat " << s;
        }
    }
    static vrk::ge::ai::AIPlayer& ai(int32_t seat) {
        return dynamic_cast<vrk::ge::ai::AIPlayer&>(*players().getPlayer(seat));
    }
    static vrk::ge::ai::QLZAIPData& data(int32_t seat) {
        return dynamic_cast<vrk::ge::ai::QLZAIPData&>(*ai(seat).mData);
    }
    // Fresh planning data for the seat, as its set-up leaves it.
    static vrk::ge::ai::QLZAIPData& freshData(int32_t seat) {
        auto d = std::make_shared<vrk::ge::ai::QLZAIPData>();
        d->init();
        ai(seat).mData = d;
        return *d;
    }
    // The driver's ticks, their log kept out of the test's output.
    static void ticks(int n) {
        iotest::LogCapture quiet;
        for (int i = 0; i < n; ++i) driver().animate(0);
    }
    // A new game started and in the phase, every seat still to act in it.
    static void inPhase(int32_t phase) {
        iotest::LogCapture quiet;
        phaseMgr().createGame();
        phaseMgr().startGame();
        phaseMgr().setPhase(phase);
    }
};

}  // namespace aitest
