#include "vrk/ge/GameState.h"

#include "platform/ClassRegistry.h"

namespace vrk::ge {

PLATFORM_REGISTER_CLASS(GameState);

GameState::GameState() = default;

void GameState::init() {}

}  // namespace vrk::ge
