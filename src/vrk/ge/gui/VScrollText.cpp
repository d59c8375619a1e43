/*
 * Keeps the first shown unit of an editable line in step with its text as characters are typed,
 * removed or replaced from outside. A keystroke first brings the index inside the text, then edits
 * and scrolls, and last derives the caret from the units still shown. Drawing reads the same index
 * through shownStart.
 */
#include "vrk/ge/gui/VScrollText.h"

#include <algorithm>

#include "platform/ClassRegistry.h"
#include "platform/KeyEvent.h"
#include "vrk/ge/gui/WidgetClasses.h"

namespace vrk::ge::gui {

VRK_REGISTER_WIDGET(VScrollText);

bool VScrollText::init() {
    if (!VTextComponent::init()) return false;
    mStartIndex = 0;
    return true;
}

void VScrollText::setText(const std::optional<std::string>& text) {
    VTextComponent::setText(text);
    mStartIndex = 0;
}

void VScrollText::setDrawCursor(bool on) {
    VTextComponent::setDrawCursor(on);
    mStartIndex = 0;
}

void VScrollText::adjustStartIndex(int32_t delta) {
    const int64_t length = mText ? static_cast<int64_t>(mText->size()) : 0;
    // The sum is made in 64 bits so a large delta cannot overflow before the clamp; index 3 with
    // delta -5 gives 0.
    mStartIndex = static_cast<int32_t>(std::clamp<int64_t>(int64_t{mStartIndex} + delta, 0, length));
}

size_t VScrollText::shownStart(std::u16string_view s) const {
    // A negative index is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned value.
    size_t start = std::min(static_cast<size_t>(std::max(mStartIndex, 0)), s.size());
    // Never the second half of a pair.
    if (start > 0 && start < s.size() && unitsBefore(s, start + 1) == 2) --start;
    return start;
}

void VScrollText::keyTyped(const platform::KeyEvent& e) {
    if (!mText) mText.emplace();
    std::u16string& text = *mText;
    const char16_t c = e.getKeyChar();
    mStartIndex = static_cast<int32_t>(shownStart(text));
    if (c == 8) {
        mPendingHigh = 0;
        if (text.empty()) return;
        // With "abcd" shown from index 3, this leaves "abc" and nothing to show; the branch below
        // then moves the index by (3 - 1) - 3 = -1, so "c" is shown.
        text.resize(text.size() - unitsBefore(text, text.size()));
        // The shown text went empty: its last character comes back into view.
        if (!text.empty() && static_cast<size_t>(mStartIndex) >= text.size())
            adjustStartIndex(static_cast<int32_t>(text.size() - unitsBefore(text, text.size())) - mStartIndex);
        else
            adjustStartIndex(0);
    } else {
        const std::optional<std::u16string> units = typedCharacter(c);
        if (!units) return;
        // A pair is taken or refused whole: at 255 units under a cap of 256 it would make 257.
        if (static_cast<int64_t>(text.size() + units->size()) > lengthCap()) return;
        // The new width counts on both sides of the test below: with 100 pixels between the insets
        // and a 10 pixel character, scrolling starts once the old text is 80 wide.
        const int32_t w = width(*units);
        // The whole text is measured, so once it has outgrown the field every further
        // character scrolls the shown text by one character.
        if (static_cast<size_t>(mStartIndex) < text.size() && mW - mInsetLeft - mInsetRight - w <= width(text) + w)
            adjustStartIndex(static_cast<int32_t>(unitsAt(text, static_cast<size_t>(mStartIndex))));
        text += *units;
    }
    mStringPos = static_cast<int32_t>(text.size()) - 1;
    mCursorPos = mX + mInsetLeft + width(std::u16string_view(text).substr(static_cast<size_t>(mStartIndex))) + 1;
    mLineBreakArray.assign(1, 0);
    addUpdateRegion();
}

void VScrollText::drawOneLine(VRK2D& g, std::u16string_view s, int32_t x, int32_t y) {
    if (!mDrawCursor) {
        VTextComponent::drawOneLine(g, s, x, y);
        return;
    }
    drawShadowed(g, s.substr(shownStart(s)), justifiedX(s, x), y);
}

}  // namespace vrk::ge::gui
