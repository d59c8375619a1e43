#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Color.h"
#include "vrk/ge/gui/VComponent.h"

namespace vrk::ge::io {
class VRKDataInputStream;
class VRKDataOutputStream;
}  // namespace vrk::ge::io

namespace vrk::ge::gui {

class VRKFont;

// A one-line label: a text in one font and one colour, placed in the widget's rectangle by
// a horizontal and a vertical justification, with an optional black drop shadow. It keeps
// the pixel width of its text (mStringWidth), measured whenever the text or the font
// changes, so that drawing measures nothing.
//
// Style word: the low four bits (X_MASK) hold the horizontal value (0 places like
// JUSTIFY_LEFT), the next four (Y_MASK) the vertical value (0 puts the baseline on the top
// edge); the shadow bits stand apart. setStyle only adds bits.
//
// A label with a viewable shows the viewable and no text. Without a text or a font it draws
// no text. The font is not owned (the font registry keeps its fonts). The label takes no
// lock: it is changed and drawn under the display buffer's graphics lock once in a tree.
class VStaticText : public VComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VStaticText")
    static constexpr const char* CNAME = "VStaticText";
    static constexpr bool DB = true;

    static constexpr int32_t JUSTIFY_LEFT = 0x1;
    static constexpr int32_t JUSTIFY_RIGHT = 0x2;
    static constexpr int32_t CENTER_X = 0x3;
    static constexpr int32_t JUSTIFY_TOP = 0x10;
    static constexpr int32_t JUSTIFY_BOTTOM = 0x20;
    static constexpr int32_t CENTER_Y = 0x30;
    static constexpr int32_t DROP_SHADOW_1 = 0x100;
    static constexpr int32_t DROP_SHADOW_2 = 0x200;
    static constexpr int32_t X_MASK = 0xF;
    static constexpr int32_t Y_MASK = 0xF0;
    // The style after init (it hides the attribute mask VComponent::DEFAULT in this class).
    static constexpr int32_t DEFAULT = CENTER_X | CENTER_Y;

    using VComponent::init;
    // The base init (false ends it), then the DEFAULT style, no text (width 0), font 0 of the
    // font registry and white text.
    bool init() override;
    // Without a text, the text becomes the ID; a width of 0 becomes the text's width, a
    // height of 0 the font's height.
    void finish() override;

    // The text and its width. Nothing is redrawn.
    virtual void setText(std::optional<std::string> text);
    virtual const std::optional<std::string>& getText() const { return mText; }
    // The font and the text's width in it. Nothing is redrawn.
    virtual void setFont(VRKFont* font);
    virtual VRKFont* getFont() const { return mFont; }
    // Adds the bits.
    virtual void setStyle(int32_t bits) { mStyle |= bits; }
    // True when every bit of the mask is set.
    virtual bool getStyle(int32_t mask) const { return (mStyle & mask) == mask; }
    int32_t getStyleWord() const { return mStyle; }
    virtual void setTextColor(platform::Color color) { mTextColor = color; }
    platform::Color getTextColor() const { return mTextColor; }
    int32_t getStringWidth() const { return mStringWidth; }

    // autosize(0, 0, 0, 0).
    virtual void autosize() { autosize(0, 0, 0, 0); }
    // Width: the margins and the text's width, measured anew; height: the margins and the
    // font's height (0 without a font).
    virtual void autosize(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The text's width in the font; without a text or a font the width stays.
    void updateStringWidth();

    // The base rules first (their true is passed on); then SET_TEXT sets the text to the
    // payload (no redraw). False otherwise.
    bool processEventFromParent(event::VRKEvent& e) override;
    // The text, shortened to the width when wider (TextFit), justified by the style, with
    // its shadow; nothing without a text or a font.
    void drawDefault(VRK2D& g) override;

    // The record: the base widget's, then text, style, font id and text colour. Reading
    // takes font 0 for a font id the registry does not hold. A failure is logged, leaves the
    // stream failed and the label as it was.
    void writeResource(io::VRKDataOutputStream& out) override;
    void readResource(io::VRKDataInputStream& in) override;
    // The base widget's lines first, then ".set_text", ".set_style" (names; a justification
    // replaces its group, JUSTIFY_NONE clears both, a shadow adds), ".set_font <key>" and
    // ".set_text_color r g b"; false for other keys. ResourceParseException for an unknown
    // style name or font key.
    using VComponent::parseResourceLine;
    bool parseResourceLine(const std::string& line, int32_t a, int32_t b) override;

protected:
    std::optional<std::string> mText;
    int32_t mStyle = DEFAULT;
    VRKFont* mFont = nullptr;
    platform::Color mTextColor;
    int32_t mStringWidth = 0;
};

}  // namespace vrk::ge::gui
