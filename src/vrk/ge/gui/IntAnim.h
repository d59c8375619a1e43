#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vrk/ge/gui/Anim.h"

namespace vrk::ge::gui {

// An animation that draws nothing: it steps one or more arrays of integer state values and
// reports, on each step, the value of each array at the current cel to its listener. The
// arrays are shared with the caller, not copied.
class IntAnim : public Anim {
public:
    using StateArray = std::shared_ptr<std::vector<int32_t>>;

    // Appends a state array reported under the attribute code; a null array is ignored.
    virtual void addStateArray(int32_t attribute, StateArray states) = 0;
    // The array added at that position (0 is the one given to init), or null.
    virtual StateArray getStateArray(int32_t index) = 0;
    virtual int32_t getStateArrayCount() const = 0;
};

}  // namespace vrk::ge::gui
