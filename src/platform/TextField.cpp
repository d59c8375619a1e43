/*
 * Holds one line of editable text and the caret, an index in 16-bit units that stays between 0 and
 * the text's length. Key events change both under mLock and then repaint after releasing it; paint
 * works on a copy and scrolls sideways to keep the caret in view.
 */
#include "platform/TextField.h"

#include <algorithm>

#include "platform/DrawTarget.h"
#include "platform/NativeFont.h"
#include "platform/Strings.h"

namespace platform {

TextField::TextField(const std::string& text, int32_t columns)
    : mText(str::toUtf16(text)), mCaret(mText.size()), mColumns(columns) {}

void TextField::setText(const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(mLock);
        mText = str::toUtf16(text);
        // The old caret might lie beyond a shorter new text, so it moves to the end.
        mCaret = mText.size();
    }
    repaint();
}

std::string TextField::getText() const {
    std::lock_guard<std::mutex> guard(mLock);
    return str::fromUtf16(mText);
}

void TextField::keyTyped(const KeyEvent& e) {
    const char16_t c = e.getKeyChar();
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Character 8 erases the unit before the caret: in "abc" with the caret at 3 it removes
        // index 2 and leaves the caret there. Keys that change nothing return without a repaint.
        if (c == 8) {
            if (mCaret == 0) return;
            mText.erase(--mCaret, 1);
        } else if (c >= 32 && c != 127 && c != KeyEvent::CHAR_UNDEFINED) {
            mText.insert(mCaret++, 1, c);
        } else {
            return;
        }
    }
    repaint();
}

void TextField::keyPressed(const KeyEvent& e) {
    {
        std::lock_guard<std::mutex> guard(mLock);
        switch (e.getKeyCode()) {
            case KeyEvent::VK_LEFT: mCaret = mCaret > 0 ? mCaret - 1 : 0; break;
            case KeyEvent::VK_RIGHT: mCaret = std::min(mCaret + 1, mText.size()); break;
            case KeyEvent::VK_HOME: mCaret = 0; break;
            case KeyEvent::VK_END: mCaret = mText.size(); break;
            case KeyEvent::VK_DELETE:
                // Erases the unit after the caret, which stays in place; at the end there is none.
                if (mCaret < mText.size()) mText.erase(mCaret, 1);
                break;
            default: return;
        }
    }
    repaint();
}

void TextField::getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const {
    width = mColumns * font.charWidth(u'M') + 8;
    height = controlHeight(font);
}

void TextField::paint(DrawTarget& g, NativeFont& font, const Component* focus) {
    std::u16string text;
    size_t caret = 0;
    {
        std::lock_guard<std::mutex> guard(mLock);
        text = mText;
        // Taken under the same lock as the text, so that the two belong together.
        caret = std::min(mCaret, mText.size());
    }
    paintSunkenBox(g);
    // The caret stays inside the box: scroll right past it, or back left to it.
    const int32_t inner = std::max(1, getWidth() - 8);
    // The width of the text before the caret, measured from the start of the text and not from the
    // box.
    const int32_t caretX = font.stringWidth(std::u16string_view(text).substr(0, caret));
    // With inner 92 and caretX 100 the scroll goes from 0 to 8; when the caret then moves back to
    // 5, the next line sets it to 5. In between it stays, so the text does not shift at each key.
    if (caretX - mScroll > inner) mScroll = caretX - inner;
    if (caretX < mScroll) mScroll = caretX;
    const int32_t left = getX() + 4 - mScroll, baseline = centredBaseline(font);
    g.setColor(0, 0, 0);
    drawText(g, font, text, left, baseline);
    if (focus == this) g.fillRect(left + caretX, baseline - font.getAscent(), 1, font.getHeight());
}

}  // namespace platform
