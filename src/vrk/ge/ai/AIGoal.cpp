/*
 * Holds the state of one computer-seat goal and moves it to and from a saved record, with range
 * checks on the way in. The setters silently drop bad values, while reading stores nothing until
 * all three values are in hand.
 */
#include "vrk/ge/ai/AIGoal.h"

#include "vrk/ge/RecordReader.h"
#include "vrk/ge/io/QLZSerial.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"

namespace vrk::ge::ai {

namespace {
// The constant exists for its initialiser, which registers the goal's factory during static
// initialisation.
const bool kAIGoalRegistered = io::QLZSerial::registerRecord(io::QLZSerialTypes::AIGOAL, AIGoal::CLASS_NAME,
                                                             [] { return std::make_shared<AIGoal>(); }, 128);
}  // namespace

const char* AIGoal::label(int32_t goalType) {
    return isGoalType(goalType) ? GOAL_STRINGS[static_cast<size_t>(goalType)] : NO_GOAL_LABEL;
}

void AIGoal::init() {
    mGoalType = NO_GOAL;
    mPriority = DEFAULT_PRIORITY;
    mTargetId = NO_TARGET;
}

void AIGoal::setGoalType(int32_t goalType) {
    // Type 24 or -1 changes nothing here, so a goal given a type cannot return to NO_GOAL through
    // this setter; init or a record holding -1 can do that.
    if (isGoalType(goalType)) mGoalType = goalType;
}

void AIGoal::setPriority(int32_t priority) {
    if (priority >= MIN_PRIORITY && priority <= MAX_PRIORITY) mPriority = priority;
}

std::string AIGoal::toString() const { return std::string(label(mGoalType)) + " [" + std::to_string(mPriority) + "]"; }

void AIGoal::read(io::VRKDataInputStream& in) {
    const int32_t goalType = RecordReader::readInt(in, "AIGoal.mGoalType", NO_GOAL, NUM_GOALS - 1);
    const int32_t priority = RecordReader::readInt(in, "AIGoal.mPriority", MIN_PRIORITY, MAX_PRIORITY);
    // The target has no range check, so any 32-bit value is taken.
    const int32_t targetId = in.readInt();
    mGoalType = goalType;
    mPriority = priority;
    mTargetId = targetId;
}

void AIGoal::write(io::VRKDataOutputStream& out) {
    out.writeInt(mGoalType);
    out.writeInt(mPriority);
    out.writeInt(mTargetId);
}

}  // namespace vrk::ge::ai
