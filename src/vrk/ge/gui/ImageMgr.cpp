#include "vrk/ge/gui/ImageMgr.h"

namespace vrk::ge::gui {

ImageMgr::ImageMgr() = default;

void ImageMgr::init(int32_t /*cacheCheckSeconds*/, int32_t /*defaultCacheSeconds*/, bool /*preload*/) {}

void ImageMgr::suspend() {}

void ImageMgr::resume() {}

VRKImage* ImageMgr::getImage(int32_t /*id*/) { return nullptr; }

}  // namespace vrk::ge::gui
