#pragma once

#include <cstdint>
#include <string>

#include "vrk/ge/GameRules.h"

namespace vrk::ge {

namespace util {
class HashVector;
}

// The game's own rules, the configuration's default class.
class QLZRules : public GameRules {
public:
    PLATFORM_CLASS_NAME("vrk.ge.QLZRules")
    static constexpr const char* CNAME = "QLZRules";

    // The game event that carries a news headline to the screens.
    static constexpr int32_t HEADLINE = 424;

    QLZRules();

    // The lockstep draw of an engine phase: the int that results holds under key, or else
    // one die of that many sides from the game's dice (GameMgr::getDice), stored under key
    // and returned. A host's table fills up; a client replaying the phase with the host's
    // table gets the host's values. A later request for a key takes the recorded value,
    // whatever its number of sides. ClassCastException when the table holds something else
    // than an int under key; IllegalArgumentException for sides of 0 or less;
    // IllegalStateException without the game's dice.
    static int32_t getRandom(util::HashVector& results, const std::string& key, int32_t sides);
};

}  // namespace vrk::ge
