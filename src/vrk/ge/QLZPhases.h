#pragma once

#include "vrk/ge/GamePhases.h"

namespace vrk::ge {

// The game's own phase table, the configuration's default class.
class QLZPhases : public GamePhases {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZPhases")
    static constexpr const char* CNAME = "QLZPhases";

    QLZPhases();
};

}  // namespace vrk::ge
