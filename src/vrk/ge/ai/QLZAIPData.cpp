#include "vrk/ge/ai/QLZAIPData.h"

#include "vrk/ge/OrderSet.h"
#include "vrk/ge/ai/AIPlan.h"
#include "vrk/ge/ai/Recon.h"

namespace vrk::ge::ai {

void QLZAIPData::opponentData::read(io::VRKDataInputStream& in) {}
void QLZAIPData::opponentData::write(io::VRKDataOutputStream& out) {}

QLZAIPData::QLZAIPData() : mRecon(std::make_shared<Recon>()), mOrders(std::make_shared<OrderSet>()) {
    for (auto& goal : mGoals) goal = std::make_shared<AIGoal>();
    for (auto& opp : mOppData) opp.mOwner = this;
}
QLZAIPData::~QLZAIPData() = default;

void QLZAIPData::init() {}
bool QLZAIPData::obligatedTo(int32_t action) const { return false; }
std::string QLZAIPData::goalSummary() const { return {}; }
bool QLZAIPData::inPlans(int32_t orderId) const { return false; }
bool QLZAIPData::hasPlanFor(int32_t goalType) const { return false; }
bool QLZAIPData::overBooked(int32_t goalType, int32_t seat) const { return false; }
void QLZAIPData::read(io::VRKDataInputStream& in) {}
void QLZAIPData::write(io::VRKDataOutputStream& out) {}

QLZAIPData::Personality QLZAIPData::getTraits() const {
    return {mHonor, mVindictive, mDevious, mBravery, mDiplomacy, mViolence, mAggressive, mPatience};
}

void QLZAIPData::setTraits(const Personality& t) {
    mHonor = t[0];
    mVindictive = t[1];
    mDevious = t[2];
    mBravery = t[3];
    mDiplomacy = t[4];
    mViolence = t[5];
    mAggressive = t[6];
    mPatience = t[7];
}

}  // namespace vrk::ge::ai
