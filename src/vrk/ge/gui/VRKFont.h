#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Strings.h"

namespace vrk::ge::gui {

// A font of the drawing surface: advance widths of characters, height, ascent and descent,
// as the widgets measure text. Each kind of font supplies the metrics; the base has none (0
// everywhere). Widths are counted per 16-bit unit of the text, as the original runtime's
// strings hold them. The fonts arrive with the media layer's font registry; until then a
// font has no native handle.
class VRKFont {
public:
    static constexpr const char* CNAME = "VRKFont";

    VRKFont();
    virtual ~VRKFont();
    // The native library's handle of the font; 0 for kinds without one.
    virtual int32_t getPtr();

    void setFontID(int32_t id) { mFontID = id; }
    int32_t getFontID() const { return mFontID; }

    // Advance width of one character code.
    virtual int32_t charWidth(int32_t code) { return 0; }
    // The sum of the characters' widths.
    virtual int32_t stringWidth(std::u16string_view text) {
        int32_t w = 0;
        for (char16_t c : text) w += charWidth(c);
        return w;
    }
    int32_t stringWidth(std::string_view utf8) { return stringWidth(platform::str::toUtf16(utf8)); }
    virtual int32_t getHeight() { return 0; }
    virtual int32_t getAscent() { return 0; }
    virtual int32_t getDescent() { return 0; }

private:
    int32_t mFontID = 0;
};

}  // namespace vrk::ge::gui
