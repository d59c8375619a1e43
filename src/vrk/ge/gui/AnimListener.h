#pragma once

#include <cstdint>

#include "platform/Object.h"

namespace vrk::ge::gui {

// Told of an animation's progress; also the contract of the display buffer's frame
// listeners. The one operation carries three kinds of call, told apart by its arguments
// (source, message, attribute, value, time):
// - the frame loop, once per frame: the display buffer, null, 0, 0, the frame time in ms;
// - an integer animation, once per state array and step: null, null, the array's attribute
//   code, the array's value at the current cel, the time given to nextCel;
// - a picture animation, when it starts, stops, pauses or resumes: the animation, "START",
//   "STOP", "PAUSE" or "UNPAUSE", 0, 0, 0.
// The message is null or one of those static texts. Calls come on the display buffer's
// thread. A listener is not owned by what it listens to and must outlive its registration.
class AnimListener {
public:
    virtual ~AnimListener() = default;
    virtual void animUpdate(platform::Object* source, const char* message, int32_t attribute, int32_t value,
                            int64_t time) = 0;
};

}  // namespace vrk::ge::gui
