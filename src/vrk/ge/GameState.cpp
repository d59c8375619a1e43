/*
 * Supplies do-nothing defaults for the hooks of a game in progress, so that a concrete state
 * overrides those it needs; init alone does work, through GameObjectImpl.
 */
#include "vrk/ge/GameState.h"

namespace vrk::ge {

GameState::GameState() = default;
GameState::~GameState() = default;

void GameState::init() { GameObjectImpl::init(); }

void GameState::gameInit() {}

bool GameState::gameSetup(const std::shared_ptr<event::GameEvent>& /*e*/) { return true; }

void GameState::saveGameState(io::VRKDataOutputStream& /*out*/) {}

void GameState::loadGameState(io::VRKDataInputStream& /*in*/) {}

void GameState::getConnectionPrefs(platform::Vector& /*prefs*/) {}

void GameState::reset() {}

}  // namespace vrk::ge
