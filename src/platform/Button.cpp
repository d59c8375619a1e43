/*
 * Draws the button and reports its action; a change of the pushed state requests a repaint, and
 * paint then picks the raised or sunken face.
 */
#include "platform/Button.h"

#include "platform/DrawTarget.h"
#include "platform/NativeFont.h"

namespace platform {

void Button::setPushed(bool pushed) {
    if (mPushed == pushed) return;
    mPushed = pushed;
    repaint();
}

void Button::fireAction() {
    if (mListener) mListener->actionPerformed(ActionEvent{this, getLabel()});
}

void Button::paint(DrawTarget& g, NativeFont& font, const Component*) {
    const std::u16string label = text();
    g.setColor(212, 208, 200);
    g.fill3DRect(getX(), getY(), getWidth(), getHeight(), !mPushed);
    g.setColor(0, 0, 0);
    const int32_t shift = mPushed ? 1 : 0;
    // Width 80 and a label of 30 give an offset of 25, or 26 while pushed.
    drawText(g, font, label, getX() + (getWidth() - font.stringWidth(label)) / 2 + shift, centredBaseline(font) + shift);
}

}  // namespace platform
