#include "vrk/ge/gui/VRKImage.h"

namespace vrk::ge::gui {

VRKImage::VRKImage() = default;

bool VRKImage::refresh() { return false; }

}  // namespace vrk::ge::gui
