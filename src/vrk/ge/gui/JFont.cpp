/*
 * Wraps a shared toolkit font; both name-based inits end in the one that stores it.
 */
#include "vrk/ge/gui/JFont.h"

namespace vrk::ge::gui {

bool JFont::init(const std::string& name) {
    std::shared_ptr<platform::TrueTypeFont> font = platform::TrueTypeFont::decode(name);
    return font && init(std::move(font));
}

bool JFont::init(const std::string& name, int32_t style, int32_t size) {
    std::shared_ptr<platform::TrueTypeFont> font = platform::TrueTypeFont::open(name, style, size);
    return font && init(std::move(font));
}

bool JFont::init(std::shared_ptr<platform::TrueTypeFont> font) {
    mFont = std::move(font);
    return true;
}

// Only the low 16 bits count: 0x10041 is measured as 0x0041, the letter A.
int32_t JFont::charWidth(int32_t code) { return mFont ? mFont->charWidth(static_cast<char16_t>(code & 0xFFFF)) : 0; }

}  // namespace vrk::ge::gui
