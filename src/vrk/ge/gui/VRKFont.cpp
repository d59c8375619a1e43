#include "vrk/ge/gui/VRKFont.h"

namespace vrk::ge::gui {

VRKFont::VRKFont() = default;

VRKFont::~VRKFont() = default;

int32_t VRKFont::getPtr() { return 0; }

}  // namespace vrk::ge::gui
