/*
 * Holds what the controls share: the bounds that hit testing and the drawing helpers work from,
 * the locked listener list, and the climb from a component to its frame for a repaint.
 */
#include "platform/Component.h"

#include "platform/DrawTarget.h"
#include "platform/Frame.h"
#include "platform/NativeFont.h"

namespace platform {

Component* Component::componentAt(int32_t x, int32_t y) { return contains(x, y) ? this : nullptr; }

void Component::setBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
}

void Component::addKeyListener(KeyListener* listener) {
    std::lock_guard<std::mutex> guard(mLock);
    mKeyListeners.push_back(listener);
}

std::vector<KeyListener*> Component::getKeyListeners() const {
    std::lock_guard<std::mutex> guard(mLock);
    // Returns a copy, so the caller can go through it after the lock is released.
    return mKeyListeners;
}

void Component::repaint() {
    const Component* c = this;
    while (c->mParent) c = c->mParent;
    // Only the root can carry a frame; without one the request is dropped.
    if (c->mFrame) c->mFrame->repaint();
}

int32_t Component::controlHeight(const NativeFont& font) { return font.getHeight() + 8; }

void Component::drawText(DrawTarget& g, NativeFont& font, std::u16string_view text, int32_t x, int32_t y) const {
    g.setClip(mX + 2, mY + 2, mWidth - 4, mHeight - 4);
    font.draw(g, text, x, y);
    g.resetClip();
}

int32_t Component::centredBaseline(const NativeFont& font) const {
    // With mY 10, height 24, font height 16 and ascent 12 the baseline is 10 + 4 + 12 = 26.
    return mY + (mHeight - font.getHeight()) / 2 + font.getAscent();
}

void Component::paintSunkenBox(DrawTarget& g) const {
    g.setColor(255, 255, 255);
    g.fillRect(mX, mY, mWidth, mHeight);
    g.setColor(160, 160, 160);
    // The outline covers one pixel more than the size given, hence the - 1.
    g.draw3DRect(mX, mY, mWidth - 1, mHeight - 1, false);
}

}  // namespace platform
