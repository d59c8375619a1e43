#pragma once

#include <cstdint>

namespace vrk::ge {

// Ticked by the clock thread when its refresh period is due, with the clock's current time
// in milliseconds.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    virtual void animate(int64_t currentTime) = 0;
};

}  // namespace vrk::ge
