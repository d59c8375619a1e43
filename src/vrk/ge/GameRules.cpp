#include "vrk/ge/GameRules.h"

#include "platform/ClassRegistry.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/PhaseMgr.h"
#include "vrk/ge/PlayerMgr.h"
#include "vrk/ge/SessionMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/event/SystemEvent.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(GameRules);

GameRules::GameRules() = default;
GameRules::~GameRules() = default;

void GameRules::init() { mPhaseMgr = Mgr::getPhaseMgr(); }

bool GameRules::testAndExecuteGameEvent(const std::shared_ptr<event::GameEvent>& e, bool /*execute*/) {
    if (mPhaseMgr && mPhaseMgr->isGameOver()) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Illegal event");
        return false;
    }
    if (!e) return false;
    const int32_t id = e->getID();
    return id == PICK_NUMBER || id == PICK_GROUP;
}

bool GameRules::clientConnect(const std::shared_ptr<event::SystemEvent>& /*e*/, bool /*execute*/) { return true; }

bool GameRules::clientReconnect(const std::shared_ptr<event::SystemEvent>& /*e*/, bool /*execute*/) { return true; }

bool GameRules::clientDisconnect(const std::optional<std::string>& /*name*/) { return true; }

bool GameRules::assumeCreatorship() { return true; }

bool GameRules::reformGame() { return true; }

bool GameRules::restartGame(int32_t /*round*/) { return true; }

void GameRules::postCreate() {}

void GameRules::animate() {}

void GameRules::getConnectionPrefs(platform::Vector& /*prefs*/) {}

void GameRules::reset() {}

bool GameRules::isFromCreator(const event::GameEvent& e) {
    const SessionMgr* session = Mgr::getSessionMgr();
    if (!session || session->isSinglePlayer()) return true;
    const PlayerMgr* players = Mgr::getPlayerMgr();
    const int32_t me = players ? players->getMyPlayerIndex() : 0;
    const int32_t sender = e.getSenderPlayerNum();
    // On the creator no peer speaks for it, whatever seat its connection holds.
    if (session->isCreator()) return sender == me && !e.isFromPeer();
    // The creator's first events (the settings and the skin it gives a joiner) can arrive
    // before the joiner's client table holds the creator, when the sender has no seat yet.
    if (e.isFromPeer() && e.isFromProvenCreator()) return true;
    return sender != me && session->isCreatorIndex(sender);
}

}  // namespace vrk::ge
