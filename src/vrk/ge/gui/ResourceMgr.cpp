#include "vrk/ge/gui/ResourceMgr.h"

namespace vrk::ge::gui {

ResourceMgr::ResourceMgr() = default;

}  // namespace vrk::ge::gui
