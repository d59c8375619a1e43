#pragma once

#include "platform/Object.h"

namespace vrk::ge {

// The game in progress. The registry makes it from the class that the configuration names
// and initialises it; there is no fallback class. Its contents arrive with the round engine.
class GameState : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GameState")
    static constexpr const char* CNAME = "GameState";

    GameState();
    virtual void init();
};

}  // namespace vrk::ge
