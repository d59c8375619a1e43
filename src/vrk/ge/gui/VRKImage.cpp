#include "vrk/ge/gui/VRKImage.h"

namespace vrk::ge::gui {

VRKImage::VRKImage() = default;

bool VRKImage::refresh() { return false; }

std::shared_ptr<const platform::Picture> VRKImage::getImage() { return nullptr; }

}  // namespace vrk::ge::gui
