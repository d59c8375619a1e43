#pragma once

#include <cstdint>

namespace vrk::ge::gui {

class VRKImage;

// The image registry. The registry makes and initialises it and passes the main window's
// deactivation and activation on to it; the images and their cache arrive with the media
// layer.
class ImageMgr {
public:
    static constexpr const char* CNAME = "ImageMgr";

    ImageMgr();
    // Cache-check interval in seconds, default cache time in seconds, preload flag.
    void init(int32_t cacheCheckSeconds, int32_t defaultCacheSeconds, bool preload);
    void suspend();
    void resume();
    // The image of that id, or null when the registry holds none (it holds none yet). The
    // registry owns its images.
    VRKImage* getImage(int32_t id);
};

}  // namespace vrk::ge::gui
