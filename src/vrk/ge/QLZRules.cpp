#include "vrk/ge/QLZRules.h"

#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/util/Dice.h"
#include "vrk/ge/util/HashVector.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(QLZRules);

QLZRules::QLZRules() = default;

int32_t QLZRules::getRandom(util::HashVector& results, const std::string& key, int32_t sides) {
    const platform::Value k(key);
    if (results.containsKey(k)) return results.getIntWithKey(k);
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("QLZRules.getRandom(): the game has no dice");
    const int32_t value = dice->roll(1, sides);
    results.addWithKey(k, value);
    return value;
}

}  // namespace vrk::ge
