/*
 * Turns a font name into a file path, has the native font load it, and converts colours and text
 * to the types the native calls take.
 */
#include "vrk/ge/gui/NFont.h"

#include "vrk/ge/gui/ProgramFiles.h"
#include "vrk/ge/util/Debug.h"

namespace vrk::ge::gui {

bool NFont::init(const std::string& name) {
    VRKFont::init(name);
    const std::string file = programFile("art/font/" + name);
    if (DB) VRK_DEBUG(CNAME, -1, "init(" + file + ")");
    mNative.init(file);
    return true;
}

bool NFont::init(const std::string& name, int32_t style, int32_t size) {
    VRKFont::init(name, style, size);
    // The one-argument init runs VRKFont::init again, which is how the full file name replaces the
    // family set above. Size 12 ends the name in "12.r16".
    return init(name + styleWord(style) + std::to_string(size) + IMAGE_EXTENSION);
}

void NFont::colorize(platform::Color color) {
    mNative.colorize(static_cast<int8_t>(color.getRed()), static_cast<int8_t>(color.getGreen()),
                     static_cast<int8_t>(color.getBlue()));
}

int32_t NFont::stringWidth(std::u16string_view text) { return mNative.stringWidth(platform::str::fromUtf16(text)); }

}  // namespace vrk::ge::gui
