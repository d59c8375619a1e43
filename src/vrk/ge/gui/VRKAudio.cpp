#include "vrk/ge/gui/VRKAudio.h"

namespace vrk::ge::gui {

VRKAudio::VRKAudio() = default;

VRKAudio::~VRKAudio() = default;

}  // namespace vrk::ge::gui
