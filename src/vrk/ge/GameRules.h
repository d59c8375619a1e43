#pragma once

#include "platform/Object.h"

namespace vrk::ge {

// The base rules: made by the registry when the class that the configuration names for the
// rules cannot be made. The handlers of the game events arrive with the round engine.
class GameRules : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.GameRules")
    static constexpr const char* CNAME = "GameRules";

    GameRules();
    virtual void init();
};

}  // namespace vrk::ge
