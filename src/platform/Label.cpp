/*
 * Keeps the text as UTF-16 and hands out copies made under the lock, so measuring and painting
 * work on a stable text while setText replaces it.
 */
#include "platform/Label.h"

#include "platform/DrawTarget.h"
#include "platform/NativeFont.h"
#include "platform/Strings.h"

namespace platform {

Label::Label(const std::string& text, int32_t padding) : mText(str::toUtf16(text)), mPadding(padding) {}

void Label::setText(const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(mLock);
        mText = str::toUtf16(text);
    }
    // Called after the guard's block has ended, so repaint does not run with mLock held by this
    // method.
    repaint();
}

std::string Label::getText() const { return str::fromUtf16(text()); }

std::u16string Label::text() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mText;
}

void Label::getPreferredSize(const NativeFont& font, int32_t& width, int32_t& height) const {
    // The padding is the total for both sides; paint shifts the text by half of it, 2 of 4 pixels.
    width = font.stringWidth(text()) + mPadding;
    height = controlHeight(font);
}

void Label::paint(DrawTarget& g, NativeFont& font, const Component*) {
    g.setColor(0, 0, 0);
    drawText(g, font, text(), getX() + mPadding / 2, centredBaseline(font));
}

}  // namespace platform
