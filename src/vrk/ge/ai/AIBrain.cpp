#include "vrk/ge/ai/AIBrain.h"

#include "platform/Exceptions.h"
#include "vrk/ge/GameMgr.h"
#include "vrk/ge/Mgr.h"
#include "vrk/ge/ai/QLZAIPData.h"
#include "vrk/ge/util/Dice.h"

namespace vrk::ge::ai {

void AIBrain::setPersonality(QLZAIPData& data, int32_t index) {
    switch (index) {
        case 1: data.setTraits(QLZAIPData::AGGRESSIVE_ARR); break;
        case 2: data.setTraits(QLZAIPData::PASSIVE_ARR); break;
        case 3: data.setTraits(QLZAIPData::VINDICTIVE_ARR); break;
        case 4: data.setTraits(QLZAIPData::DIPLOMAT_ARR); break;
        case 5: data.setTraits(QLZAIPData::CONQUEROR_ARR); break;
        case 6: data.setTraits(QLZAIPData::DEFENDER_ARR); break;
        case 7: data.setTraits(QLZAIPData::BULLY_ARR); break;
        case 9: data.setTraits(generatePersArray()); break;
        default: data.setTraits(QLZAIPData::NONE_ARR); break;
    }
}

std::array<int32_t, AIConstants::NUM_PERS_TRAITS> AIBrain::generatePersArray() {
    const GameMgr* game = Mgr::getGameMgr();
    util::Dice* dice = game ? game->getDice() : nullptr;
    if (!dice) throw platform::IllegalStateException("the game has no dice");
    std::array<int32_t, AIConstants::NUM_PERS_TRAITS> traits{};
    for (int32_t& trait : traits) trait = dice->roll(1, QLZAIPData::PERS_RANGE_SZ) - 1;
    return traits;
}

}  // namespace vrk::ge::ai
