#pragma once

#include <cstdint>

namespace vrk::ge::gui {

// A font of the drawing surface. The fonts arrive with the media layer's font registry;
// until then a font has no native handle.
class VRKFont {
public:
    static constexpr const char* CNAME = "VRKFont";

    VRKFont();
    virtual ~VRKFont();
    // The native library's handle of the font; 0 for kinds without one.
    virtual int32_t getPtr();
};

}  // namespace vrk::ge::gui
