/*
 * Hands out a plan's due orders one at a time and serializes the plan. hasActionThisTurn and
 * getThisTurnsOrder share the test dueNow, so a true answer from the first means that the second
 * has a step to remove. read and write must keep the same field order.
 */
#include "vrk/ge/ai/AIPlan.h"

#include <algorithm>

#include "platform/Collections.h"
#include "platform/Value.h"
#include "vrk/ge/RecordReader.h"
#include "vrk/ge/ai/AIAction.h"
#include "vrk/ge/ai/AIGoal.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

namespace {
const bool kAIPlanRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::AIPLAN, AIPlan::CLASS_NAME,
                                                             [] { return std::make_shared<AIPlan>(); }, 128);

bool dueNow(const std::shared_ptr<AIAction>& action) { return action->getTurn() == 0; }
}  // namespace

AIPlan::AIPlan() { init(); }
AIPlan::~AIPlan() = default;

void AIPlan::init() {
    mActions.clear();
    mComplete = false;
    mGoalType = AIGoal::NO_GOAL;
}

bool AIPlan::hasActionThisTurn() const { return std::any_of(mActions.begin(), mActions.end(), dueNow); }

std::shared_ptr<Order> AIPlan::getThisTurnsOrder() {
    const auto due = std::find_if(mActions.begin(), mActions.end(), dueNow);
    // A due step without an order also gives null but is removed, so hasActionThisTurn is what
    // tells the two cases apart.
    if (due == mActions.end()) return nullptr;
    // The order is fetched before the erase, which invalidates due. With turns 2, 0, 0 the first
    // call removes the middle step and leaves 2, 0.
    std::shared_ptr<Order> order = (*due)->getOrder();
    mActions.erase(due);
    return order;
}

std::string AIPlan::toString() const {
    std::string s = std::string("Plan - ") + AIGoal::label(mGoalType) + "\n";
    for (const auto& action : mActions) s += action->toString();
    return s;
}

void AIPlan::read(io::VRKDataInputStream& in) {
    auto actions = RecordReader::readElements<AIAction>(in, "AIPlan.mActions");
    const bool complete = in.readBoolean();
    const int32_t goalType = RecordReader::readInt(in, "AIPlan.mGoalType", AIGoal::NO_GOAL, AIGoal::NUM_GOALS - 1);
    // Assigned after the last read, so an exception part-way leaves the old plan whole.
    mActions = std::move(actions);
    mComplete = complete;
    mGoalType = goalType;
}

void AIPlan::write(io::VRKDataOutputStream& out) {
    auto vector = std::make_shared<platform::Vector>();
    for (const auto& action : mActions) vector->add(platform::Value(action));
    io::SerialMgr::of(out).writeToStream(out, platform::Value(vector));
    out.writeBoolean(mComplete);
    out.writeInt(mGoalType);
}

}  // namespace vrk::ge::ai
