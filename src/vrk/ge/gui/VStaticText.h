#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge::gui {

class VRKFont;

// A one-line label: its text, the text's pixel width, a style word, a font (not owned) and
// a text colour. finish() sizes it to its text where the creating code left no size.
class VStaticText : public VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VStaticText")
    static constexpr const char* CNAME = "VStaticText";
    static constexpr int32_t DEFAULT_STYLE = 0x33;

    // The base init (false ends it), then no text, the default style, white text.
    bool init() override;
    // The text and its pixel width (0 without a font).
    virtual void setText(std::optional<std::string> text);
    const std::optional<std::string>& getText() const { return mText; }
    int32_t getTextWidth() const { return mTextWidth; }
    void setFont(VRKFont* font) { mFont = font; }
    // The text becomes the ID when there is none; a width of 0 becomes the text's width, a
    // height of 0 the font's height.
    void finish() override;

protected:
    std::optional<std::string> mText;
    int32_t mTextWidth = 0;
    int32_t mStyle = DEFAULT_STYLE;
    VRKFont* mFont = nullptr;
    platform::Color mTextColor;
};

}  // namespace vrk::ge::gui
