#include "vrk/ge/gui/ResourceMgr.h"

namespace vrk::ge::gui {

ResourceMgr::ResourceMgr() { mResourceMgr.store(this); }

ResourceMgr::~ResourceMgr() {
    ResourceMgr* self = this;
    mResourceMgr.compare_exchange_strong(self, nullptr);
}

}  // namespace vrk::ge::gui
