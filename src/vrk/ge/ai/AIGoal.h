#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge::ai {

// One goal of a computer seat: its type, its priority this round and the object it aims
// at. The seat data holds one goal per type, the goal at index i of type i.
//
// The setters of type and priority ignore a value out of range (no clamping), so a goal
// holds a type of 0..NUM_GOALS-1 (or NO_GOAL, from init only) and a priority of
// MIN_PRIORITY..MAX_PRIORITY. The constructor leaves all three fields 0; init gives
// NO_GOAL, DEFAULT_PRIORITY and NO_TARGET.
//
// Record (type AIGOAL), 12 bytes: type, priority, target as 32-bit ints. Reading refuses
// (stream marked failed, goal unchanged) a type outside NO_GOAL..NUM_GOALS-1 and a
// priority outside MIN_PRIORITY..MAX_PRIORITY.
class AIGoal : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.AIGoal")
    static constexpr const char* CNAME = "AIGoal";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    static constexpr int32_t NO_GOAL = -1;
    static constexpr int32_t NUM_GOALS = 24;
    static constexpr int32_t DEFAULT_PRIORITY = 500;
    static constexpr int32_t MIN_PRIORITY = 0;
    static constexpr int32_t MAX_PRIORITY = 1000;
    static constexpr int32_t NO_TARGET = -1;

    // Goal types.
    static constexpr int32_t INCREASE_RADIUS = 0;
    static constexpr int32_t INCREASE_QUALITY = 1;
    static constexpr int32_t DEFENSE_LEGAL = 2;
    static constexpr int32_t DEFENSE_HACKING = 3;
    static constexpr int32_t DEFENSE_SECURITY = 4;
    static constexpr int32_t DEFENSE_EXEC = 5;
    static constexpr int32_t REDUCE_OVERHEAD = 6;
    static constexpr int32_t GATHER_INTEL = 7;
    static constexpr int32_t REDUCE_PAYOUTS = 8;
    static constexpr int32_t REDUCE_LEGAL_FEES = 9;
    static constexpr int32_t REDUCE_GEEKS = 10;
    static constexpr int32_t NEUTRALIZE_EXEC = 11;
    static constexpr int32_t RECRUIT_EXEC = 12;
    static constexpr int32_t MOVE_EXECS = 13;
    static constexpr int32_t ADD_SPECIAL = 14;
    static constexpr int32_t REPOSITION_PRODS = 15;
    static constexpr int32_t EXPAND_CORP = 16;
    static constexpr int32_t DIPLOMACY = 17;
    static constexpr int32_t SECURE_TILES = 18;
    static constexpr int32_t MODIFY_CORP = 19;
    static constexpr int32_t DEFENSE_TAKEOVER = 20;
    static constexpr int32_t OFFENSE_LEGAL = 21;
    static constexpr int32_t OFFENSE_HACKING = 22;
    static constexpr int32_t OFFENSE_SECURITY = 23;

    // The label of each goal type.
    static constexpr std::array<const char*, NUM_GOALS> GOAL_STRINGS = {
        "Increase Radius",   "Increase Quality", "Defense Legal",   "Defense Hacking",  "Defense Security",
        "Defense Exec",      "Reduce Overhead",  "Gather Intel",    "Reduce Payouts",   "Reduce Legal Fees",
        "Reduce Geeks",      "Neutralize Exec",  "Recruit Exec",    "Move Execs",       "Add Special",
        "Reposition Prods",  "Expand Corp",      "Diplomacy",       "Secure Tiles",     "Modify Corp",
        "Defense Takeover",  "Offense Legal",    "Offense Hacking", "Offense Security"};
    // Shown for a goal type outside 0..NUM_GOALS-1 (NO_GOAL among them).
    static constexpr const char* NO_GOAL_LABEL = "No Goal";

    // The label of a goal type; NO_GOAL_LABEL outside the table.
    static const char* label(int32_t goalType);
    static bool isGoalType(int32_t goalType) { return goalType >= 0 && goalType < NUM_GOALS; }

    AIGoal() = default;
    static std::shared_ptr<AIGoal> create() { return std::make_shared<AIGoal>(); }

    void init();
    int32_t getGoalType() const { return mGoalType; }
    int32_t getPriority() const { return mPriority; }
    int32_t getTarget() const { return mTargetId; }
    // Ignored outside 0..NUM_GOALS-1.
    void setGoalType(int32_t goalType);
    // Ignored outside MIN_PRIORITY..MAX_PRIORITY.
    void setPriority(int32_t priority);
    void setTarget(int32_t targetId) { mTargetId = targetId; }

    // "Increase Radius [500]": the label, then the priority in brackets.
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::AIGOAL; }

private:
    int32_t mGoalType = 0;
    int32_t mPriority = 0;
    int32_t mTargetId = 0;
};

}  // namespace vrk::ge::ai
