/*
 * Carries each drawing call of the surface over to the native object behind the image. Plain
 * shapes, colours and text go straight through natives(), while calls that read another image
 * first pass through withPinned, which loads that image and holds it for the length of the call.
 * No drawing state is kept here, so what a call draws depends on the colour, opacity, font, clip
 * and stencil last given to the native object.
 */
#include "vrk/ge/gui/NGraphicImage.h"

namespace vrk::ge::gui {

// NImage keeps this object through its base type. Making the drawable kind here is what makes the
// static_cast in natives() valid.
NGraphicImage::NGraphicImage() : NImage(std::make_unique<NGraphicImage_NativeMethods>()) {}

// Names VRK2D's destroy directly and so passes over NImage's; calling that one instead would
// change what happens to the native object.
void NGraphicImage::destroy() { VRK2D::destroy(); }

bool NGraphicImage::doCreate(int32_t w, int32_t h) { return natives().create(w, h); }

void NGraphicImage::doSetImageType(int32_t type) { natives().setImageType(type); }

// Only red, green and blue are passed; an alpha value in the colour has no effect here.
void NGraphicImage::setColor(const platform::Color& color) {
    natives().setColor(color.getRed(), color.getGreen(), color.getBlue());
}

void NGraphicImage::setColor(int32_t r, int32_t g, int32_t b) { natives().setColor(r, g, b); }

void NGraphicImage::setOpacity(int32_t percent) { natives().setOpacity(percent); }

void NGraphicImage::setFont(VRKFont* font) { natives().setFont(font); }

void NGraphicImage::drawString(std::optional<std::string_view> text, int32_t x, int32_t y) {
    natives().drawString(text, x, y);
}

void NGraphicImage::doClip(int32_t x, int32_t y, int32_t w, int32_t h) { natives().doClip(x, y, w, h); }

void NGraphicImage::drawImage(VRKImage* image, int32_t x, int32_t y) {
    // The pin lives in withPinned until the lambda has returned, so it covers the whole native
    // call. If refresh returns false, nothing is drawn and the caller is not told.
    withPinned(image, [&](VRKImage& i) { natives().drawImage(i, x, y); });
}

void NGraphicImage::drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                              int32_t sy1, int32_t sx2, int32_t sy2) {
    withPinned(image, [&](VRKImage& i) { natives().drawImage(i, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2); });
}

void NGraphicImage::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { natives().drawLine(x1, y1, x2, y2); }

void NGraphicImage::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) { natives().fillRect(x, y, w, h); }

void NGraphicImage::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) { natives().drawRect(x, y, w, h); }

void NGraphicImage::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) { natives().clearRect(x, y, w, h); }

void NGraphicImage::draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    natives().draw3DRect(x, y, w, h, raised);
}

void NGraphicImage::fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    natives().fill3DRect(x, y, w, h, raised);
}

// count travels beside the two spans and is not compared with their lengths here.
void NGraphicImage::drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    natives().drawPolyline(xs, ys, count);
}

void NGraphicImage::drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    natives().drawPolygon(xs, ys, count);
}

void NGraphicImage::fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    natives().fillPolygon(xs, ys, count);
}

void NGraphicImage::drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) { natives().drawDiamond(x, y, w, h); }

void NGraphicImage::fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) { natives().fillDiamond(x, y, w, h); }

void NGraphicImage::drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    natives().drawParallelogram(x1, y1, x2, y2, x3, y3);
}

void NGraphicImage::fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    natives().fillParallelogram(x1, y1, x2, y2, x3, y3);
}

// A null or failed stencil makes no native call, so an earlier stencil stays set; only
// clearStencil asks for its removal. The pin ends with this call, not when the stencil is cleared.
void NGraphicImage::setStencil(VRKImage* stencil, int32_t x, int32_t y) {
    withPinned(stencil, [&](VRKImage& i) { natives().setStencil(i, x, y); });
}

void NGraphicImage::setStencil(VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                               int32_t sh) {
    withPinned(stencil, [&](VRKImage& i) { natives().setStencil(i, x, y, sx, sy, sw, sh); });
}

void NGraphicImage::setStencil(VRKImage* stencil, int32_t x, int32_t y, const util::VRKRect& subImage) {
    // Going through the overload above gives this form the same pinning. A rectangle of x 10, y
    // 20, w 30, h 40 arrives as sx 10, sy 20, sw 30, sh 40.
    setStencil(stencil, x, y, subImage.x, subImage.y, subImage.w, subImage.h);
}

void NGraphicImage::clearStencil() { natives().clearStencil(); }

}  // namespace vrk::ge::gui
