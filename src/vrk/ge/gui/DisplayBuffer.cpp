#include "vrk/ge/gui/DisplayBuffer.h"

namespace vrk::ge::gui {

DisplayBuffer::DisplayBuffer() = default;

void DisplayBuffer::shutdown() {}

void DisplayBuffer::reset() {}

void DisplayBuffer::suspend() {}

void DisplayBuffer::resume() {}

VRKAudio* DisplayBuffer::getAudio() { return nullptr; }

}  // namespace vrk::ge::gui
