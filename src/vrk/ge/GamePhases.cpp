#include "vrk/ge/GamePhases.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKSerialTypes.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(GamePhases);

namespace {
// Saved games and the host's state refill the registry's GamePhases.
const bool kSerial = io::SerialMgr::registerRunningObject(io::VRKSerialTypes::GAMEPHASES, GamePhases::CLASS_NAME,
                                                          [] { return Mgr::share(Mgr::getGamePhases()); });
}  // namespace

GamePhases::GamePhases() = default;

void GamePhases::read(io::VRKDataInputStream& /*in*/) { throw platform::IOException("GamePhases: no record layout"); }

void GamePhases::write(io::VRKDataOutputStream& /*out*/) { throw platform::IOException("GamePhases: no record layout"); }

int32_t GamePhases::getSerialType() const { return io::VRKSerialTypes::GAMEPHASES; }

}  // namespace vrk::ge
