#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vrk/ge/gui/VTextComponent.h"

namespace vrk::ge::gui {

// A one-line editable text field whose text scrolls sideways: typing appends at the end,
// and once the text has outgrown the field each further character moves the shown text one
// character to the left (mStartIndex, the first unit shown), so the end of the text and the
// caret stay in view. Backspace removes the last character and scrolls back by one only when
// that emptied the shown text. The caret always follows the last character: it stands at
// the field's x + left inset + the width of the shown text + 1.
//
// Entry: the style's filters (NUMBERS_ONLY, IP_ADDRESS, ALPHA_NUMERIC) as the text widget's;
// no control character is taken (Tab, carriage return, line feed, Escape...); the text stops
// at its maximum-character setting, or MAX_CHARS without one (16-bit units); a surrogate pair
// is one character. Indices never leave the text, also for a text set from outside.
// Threads: as the text widget's.
class VScrollText : public VTextComponent {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.VScrollText")
    static constexpr const char* CNAME = "VScrollTextComponent";
    static constexpr bool DB = false;
    static constexpr int32_t DEBUG_LEVEL = 0;
    // The length cap of a field without a maximum-character setting.
    static constexpr int32_t MAX_CHARS = 256;

    using VTextComponent::init;
    // The text widget's init (false ends it), then the text shown from its start.
    bool init() override;
    // The text widget's setText, shown from its start.
    void setText(const std::optional<std::string>& text) override;
    // Backspace (8), the ignored and refused characters, or one more character; a change
    // resets the line table to one line and redraws the field.
    void keyTyped(const platform::KeyEvent& e) override;
    // The text widget's caret on (after the last character) or off; the text is shown from
    // its start either way.
    void setDrawCursor(bool on) override;
    // Moves the first shown unit by delta, kept within 0 and the text's length.
    virtual void adjustStartIndex(int32_t delta);
    int32_t getStartIndex() const { return mStartIndex; }
    // While the caret shows: one line placed by the justification of the whole of s, drawn
    // from the first shown unit. Otherwise the text widget's line: the head of s, shortened
    // to the field with an ellipsis when wider.
    void drawOneLine(VRK2D& g, std::u16string_view s, int32_t x, int32_t y) override;

protected:
    // While the caret shows the field scrolls its text itself: the line stays whole.
    std::u16string fitLine(std::u16string_view s, bool showEnd) const override {
        return showEnd ? std::u16string(s) : VTextComponent::fitLine(s, false);
    }

private:
    // The first shown unit, within the text and never inside a surrogate pair.
    size_t shownStart(std::u16string_view s) const;
    // The length cap in units.
    int32_t lengthCap() const { return mMaxChars >= 0 ? mMaxChars : MAX_CHARS; }

    int32_t mStartIndex = 0;
};

}  // namespace vrk::ge::gui
