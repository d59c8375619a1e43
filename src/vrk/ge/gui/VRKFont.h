#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Color.h"
#include "platform/Strings.h"

namespace vrk::ge::gui {

// A font of the drawing surface: a named typeface with style and size, its id in the font
// registry, and the metrics widgets lay text out with (advance widths, height, ascent,
// descent). Each kind of font supplies the metrics; the base has none (0 everywhere).
// Widths are counted per 16-bit unit of the text, as the original runtime's strings hold
// them.
class VRKFont {
public:
    static constexpr const char* CNAME = "VRKFont";
    static constexpr bool DB = true;
    static constexpr int32_t PLAIN = 0;
    static constexpr int32_t BOLD = 1;
    static constexpr int32_t ITALIC = 2;
    // Style 3 is bold and italic.

    VRKFont();
    virtual ~VRKFont();
    VRKFont(const VRKFont&) = delete;
    VRKFont& operator=(const VRKFont&) = delete;

    void setFontID(int32_t id) { mFontID = id; }
    int32_t getFontID() const { return mFontID; }

    // Sets the name; true.
    virtual bool init(const std::string& name);
    // Sets name, style and size; true.
    virtual bool init(const std::string& name, int32_t style, int32_t size);
    // The native library's handle of the font; 0 for kinds without one.
    virtual int32_t getPtr();
    virtual void setAntiAliased(bool on) {}
    virtual void colorize(platform::Color color) {}

    // Whether the font has a glyph of its own for the character: the kinds that draw show
    // any other character (a control character apart) as a box of their own. True for a
    // font that cannot tell.
    virtual bool canDisplay(char32_t code) { return true; }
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

    virtual std::string getName() const { return mName; }
    virtual int32_t getStyle() const { return mStyle; }
    virtual int32_t getSize() const { return mSize; }

    // The word between family and size in a font file's name: "-plain-", "-bold-",
    // "-italic-", "-bold-italic-" for 3; "-plain-" for any other style.
    static std::string styleWord(int32_t style);

protected:
    std::string mName;
    int32_t mStyle = 0;
    int32_t mSize = 0;

private:
    int32_t mFontID = 0;
};

}  // namespace vrk::ge::gui
