#include "vrk/ge/event/VRKEvent.h"

namespace vrk::ge::event {

std::atomic<int32_t> VRKEvent::mCreatorEventNumber{0};

}  // namespace vrk::ge::event
