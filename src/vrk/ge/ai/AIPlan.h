#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "vrk/ge/io/QLZSerialTypes.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge {
class Order;
}

namespace vrk::ge::ai {

class AIAction;

// A computer seat's plan for one goal: its steps in the order the builder added them
// (never a null step), whether the goal has dropped below the planner's cutoff (a
// complete plan reserves no order slots, but its steps are still given when due), and the
// goal type it serves (0..AIGoal::NUM_GOALS-1, NO_GOAL for none). The planner and the
// builders work on the fields directly.
//
// Record (type AIPLAN): the steps as one typed vector of AIAction records, the complete
// flag as a boolean, the goal type as a 32-bit int. Reading refuses a value that is not a
// vector, a step that is not an AIAction and a goal type outside NO_GOAL..NUM_GOALS-1.
class AIPlan : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.AIPlan")
    static constexpr const char* CNAME = "AIPlan";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 1;

    std::vector<std::shared_ptr<AIAction>> mActions;
    bool mComplete = false;
    int32_t mGoalType = -1;

    // An empty plan (init).
    AIPlan();
    ~AIPlan() override;

    // No steps, not complete, no goal.
    void init();
    // True when some step is due this round (turn exactly 0).
    bool hasActionThisTurn() const;
    // Takes the first step due this round out of the plan and returns its order (null when
    // that step has none); null, and the plan unchanged, when no step is due. One step per
    // call.
    std::shared_ptr<Order> getThisTurnsOrder();

    // "Plan - <goal label>\n" and then the text of every step.
    std::string toString() const override;

    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override { return io::QLZSerialTypes::AIPLAN; }
};

}  // namespace vrk::ge::ai
