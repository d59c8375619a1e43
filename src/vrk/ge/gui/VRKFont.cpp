/*
 * Holds the name, style and size a font is set up with, and supplies the fallbacks for fonts
 * without a native handle.
 */
#include "vrk/ge/gui/VRKFont.h"

namespace vrk::ge::gui {

VRKFont::VRKFont() = default;

VRKFont::~VRKFont() = default;

// Style and size keep their earlier values.
bool VRKFont::init(const std::string& name) {
    mName = name;
    return true;
}

bool VRKFont::init(const std::string& name, int32_t style, int32_t size) {
    mName = name;
    mStyle = style;
    mSize = size;
    return true;
}

int32_t VRKFont::getPtr() { return 0; }

std::string VRKFont::styleWord(int32_t style) {
    switch (style) {
        case BOLD: return "-bold-";
        case ITALIC: return "-italic-";
        // 1 | 2 gives 3.
        case BOLD | ITALIC: return "-bold-italic-";
        default: return "-plain-";
    }
}

}  // namespace vrk::ge::gui
