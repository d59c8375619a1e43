#include "vrk/ge/GameMgr.h"

#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/util/Dice.h"

namespace vrk::ge {

GameMgr::GameMgr() = default;
GameMgr::~GameMgr() = default;

void GameMgr::init() {
    gameCreatedFlag = false;
    mDice = std::make_unique<util::Dice>();
}

void GameMgr::reset() {}

int32_t GameMgr::getCurrentPhase() const {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentPhase() : PhaseMgr::NO_PHASE;
}

int32_t GameMgr::getCurrentRound() const {
    const PhaseMgr* phases = Mgr::getPhaseMgr();
    return phases ? phases->getCurrentRound() : 0;
}

int32_t GameMgr::getRandom(int32_t count, int32_t sides) {
    if (count <= 0 || sides <= 0) return 0;
    if (!mDice) throw platform::IllegalStateException("GameMgr.getRandom() before init()");
    return mDice->roll(count, sides);
}

}  // namespace vrk::ge
