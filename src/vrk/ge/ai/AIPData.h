#pragma once

#include "platform/Object.h"

namespace vrk::ge::ai {

// The planning data of a seat played by the computer, as the seat's AIPlayer holds it. The
// game's planner works on its own subclass (QLZAIPData); this base has no state.
class AIPData : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.ai.AIPData")

    ~AIPData() override = default;

    // Does nothing here.
    virtual void initialize() {}
};

}  // namespace vrk::ge::ai
