#include "vrk/ge/gui/FontMgr.h"

namespace vrk::ge::gui {

FontMgr::FontMgr() = default;

void FontMgr::init() {}

}  // namespace vrk::ge::gui
