#include "vrk/ge/gui/SoundMgr.h"

namespace vrk::ge::gui {

SoundMgr::SoundMgr() = default;

void SoundMgr::init(int32_t /*cacheCheckSeconds*/, int32_t /*defaultCacheSeconds*/, bool /*preload*/) {}

}  // namespace vrk::ge::gui
