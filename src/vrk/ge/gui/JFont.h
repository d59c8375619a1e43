#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/TrueTypeFont.h"
#include "vrk/ge/gui/VRKFont.h"

namespace vrk::ge::gui {

// A toolkit font (platform/TrueTypeFont.h). Its name, style and size are the toolkit
// font's; the metrics come from it too.
class JFont : public VRKFont {
public:
    static constexpr const char* CNAME = "JFont";

    // Decodes "family-style-size"; false when no font results.
    bool init(const std::string& name) override;
    bool init(const std::string& name, int32_t style, int32_t size) override;
    bool init(std::shared_ptr<platform::TrueTypeFont> font);
    std::shared_ptr<platform::TrueTypeFont> getToolkitFont() const { return mFont; }

    bool canDisplay(char32_t code) override { return mFont && mFont->canDisplay(code); }
    // The code is cut to 16 bits, as the toolkit's characters are.
    int32_t charWidth(int32_t code) override;
    // A surrogate pair counts once.
    int32_t stringWidth(std::u16string_view text) override { return mFont ? mFont->stringWidth(text) : 0; }
    using VRKFont::stringWidth;
    int32_t getHeight() override { return mFont ? mFont->getHeight() : 0; }
    int32_t getAscent() override { return mFont ? mFont->getAscent() : 0; }
    int32_t getDescent() override { return mFont ? mFont->getDescent() : 0; }
    std::string getName() const override { return mFont ? mFont->getFamily() : std::string(); }
    int32_t getStyle() const override { return mFont ? mFont->getStyle() : 0; }
    int32_t getSize() const override { return mFont ? mFont->getSize() : 0; }

private:
    std::shared_ptr<platform::TrueTypeFont> mFont;
};

}  // namespace vrk::ge::gui
