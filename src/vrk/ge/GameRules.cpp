#include "vrk/ge/GameRules.h"

#include "platform/ClassRegistry.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(GameRules);

GameRules::GameRules() = default;

void GameRules::init() {}

}  // namespace vrk::ge
