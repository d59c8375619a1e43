#pragma once

#include "vrk/ge/gui/VRKSound.h"

namespace vrk::ge::gui {

// A sound of toolkit mode: it loads nothing (its first load fails, quietly) and plays only
// through the silent toolkit device.
class JSound : public VRKSound {
public:
    static constexpr const char* CNAME = "JSound";
    static constexpr bool DB = false;

    void destroy() override {}
    bool loadWAV(const std::string&) override { return false; }
    bool loadAU(const std::string&) override { return false; }
    bool doUnload() override { return false; }
    bool doReload() override { return false; }
    bool saveWAV(const std::string&) override { return false; }
};

}  // namespace vrk::ge::gui
