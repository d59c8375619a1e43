#pragma once

#include <cstdint>
#include <string>

#include "vrk/ge/gui/NFont_NativeMethods.h"
#include "vrk/ge/gui/VRKFont.h"

namespace vrk::ge::gui {

// A font of the native library, read whole from art/font/<file> under the program folder;
// the native screen and drawable images draw text with it (getPtr). A file the library
// cannot read still makes a font, with the library's answers (0) as metrics.
class NFont : public VRKFont {
public:
    static constexpr const char* CNAME = "NFont";
    static constexpr const char* IMAGE_EXTENSION = ".r16";

    // name is the file name under the font folder, extension included; always true.
    bool init(const std::string& name) override;
    // Loads family + styleWord(style) + size + ".r16"; the name becomes that file name.
    bool init(const std::string& name, int32_t style, int32_t size) override;
    int32_t getPtr() override { return mNative.getPtr(); }
    void setAntiAliased(bool on) override { mNative.setAntiAliased(on); }
    // Each component passed as a signed byte (200 as -56).
    void colorize(platform::Color color) override;
    bool canDisplay(char32_t code) override { return mNative.canDisplay(static_cast<int32_t>(code)); }
    int32_t charWidth(int32_t code) override { return mNative.charWidth(code); }
    int32_t stringWidth(std::u16string_view text) override;
    using VRKFont::stringWidth;
    int32_t getHeight() override { return mNative.getHeight(); }
    int32_t getAscent() override { return mNative.getAscent(); }
    int32_t getDescent() override { return mNative.getDescent(); }
    void destroy() { mNative.destroy(); }
    // Never made here.
    bool generateFontImage(const std::string&, int32_t, int32_t, bool, bool, bool, const std::string&) {
        return false;
    }

private:
    NFont_NativeMethods mNative;
};

}  // namespace vrk::ge::gui
