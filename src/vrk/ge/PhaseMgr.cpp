#include "vrk/ge/PhaseMgr.h"

#include "platform/Exceptions.h"
#include "vrk/ge/GamePhases.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/event/EventMgr.h"
#include "vrk/ge/event/GameEvent.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge {

namespace {
// Saved games and the host's state refill the registry's PhaseMgr.
const bool kSerial = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::PHASEMGR, PhaseMgr::CLASS_NAME,
                                                          [] { return Mgr::share(Mgr::getPhaseMgr()); });
}  // namespace

PhaseMgr::PhaseMgr() = default;

void PhaseMgr::init() {
    mNumRounds = 0;
    mCurrentRound = 0;
    mGamePhases = Mgr::getGamePhases();
    if (mGamePhases) {
        mGamePhases->setCurrentPhase(NO_PHASE);
        mGamePhases->setCurrentPlayer(-1);
    }
    mNumPhases = 3;
}

int32_t PhaseMgr::getCurrentPhase() const { return mGamePhases ? mGamePhases->getCurrentPhase() : NO_PHASE; }

int32_t PhaseMgr::getCurrentPlayer() const { return mGamePhases ? mGamePhases->getCurrentPlayer() : -1; }

void PhaseMgr::setRound(int32_t round) {
    mCurrentRound = round;
    try {
        event::EventMgr* events = Mgr::getEventMgr();
        if (!events) throw platform::NullPointerException("no event manager");
        std::shared_ptr<event::GameEvent> e = event::GameEvent::create(event::GameEvent::START_ROUND, round);
        e->setInternal();
        e->setOutput();
        events->processGameEvent(e);
        e->destroy();
    } catch (const std::exception& e) {
        VRK_DEBUG(CNAME, DEBUG_LEVEL, "Exception in PhaseMgr.setRound(): " + platform::describe(e));
    }
}

void PhaseMgr::read(io::VRKDataInputStream& /*in*/) { throw platform::IOException("PhaseMgr: no record layout"); }

void PhaseMgr::write(io::VRKDataOutputStream& /*out*/) { throw platform::IOException("PhaseMgr: no record layout"); }

int32_t PhaseMgr::getSerialType() const { return io::VRKSerialTypes::PHASEMGR; }

}  // namespace vrk::ge
