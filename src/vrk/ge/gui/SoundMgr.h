#pragma once

#include <cstdint>

namespace vrk::ge::gui {

// The sound registry. The registry makes and initialises it; the sounds and their cache
// arrive with the media layer.
class SoundMgr {
public:
    static constexpr const char* CNAME = "SoundMgr";

    SoundMgr();
    // Cache-check interval in seconds, default cache time in seconds, preload flag.
    void init(int32_t cacheCheckSeconds, int32_t defaultCacheSeconds, bool preload);
};

}  // namespace vrk::ge::gui
