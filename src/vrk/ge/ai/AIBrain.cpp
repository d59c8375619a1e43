#include "vrk/ge/ai/AIBrain.h"

#include "vrk/ge/ai/QLZAIPData.h"

namespace vrk::ge::ai {

void AIBrain::setPersonality(QLZAIPData& data, int32_t index) { data.setTraits(QLZAIPData::NONE_ARR); }

std::array<int32_t, AIConstants::NUM_PERS_TRAITS> AIBrain::generatePersArray() { return QLZAIPData::NONE_ARR; }

}  // namespace vrk::ge::ai
