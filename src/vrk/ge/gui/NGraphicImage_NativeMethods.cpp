/*
 * Last step before the native graphics library: each method puts the inherited handle mThis in
 * front of its arguments and calls the matching native. Objects are reduced to what the natives
 * accept, an image or font to its integer handle and a text to a string. Coordinates, sizes and
 * percentages pass unchanged, so limits are not applied at this level.
 */
#include "vrk/ge/gui/NGraphicImage_NativeMethods.h"

#include <string>

#include "platform/NativeGraphics.h"
#include "vrk/ge/gui/VRKFont.h"
#include "vrk/ge/gui/VRKImage.h"

namespace vrk::ge::gui {

void NGraphicImage_NativeMethods::setImageType(int32_t type) { platform::n_setImageType(mThis, type); }

void NGraphicImage_NativeMethods::setColor(int32_t r, int32_t g, int32_t b) { platform::n_setColor(mThis, r, g, b); }

void NGraphicImage_NativeMethods::setOpacity(int32_t percent) { platform::n_setOpacity(mThis, percent); }

// A null font is passed as handle 0. Otherwise only the number is handed over, and the font object
// still belongs to the caller.
void NGraphicImage_NativeMethods::setFont(VRKFont* font) { platform::n_setFont(mThis, font ? font->getPtr() : 0); }

void NGraphicImage_NativeMethods::drawString(std::optional<std::string_view> text, int32_t x, int32_t y) {
    // The view is copied into a string because that is what the native is given. A missing text
    // draws the six characters "<null>", whereas an empty text is passed as an empty string.
    platform::n_drawString(mThis, text ? std::string(*text) : std::string("<null>"), x, y);
}

void NGraphicImage_NativeMethods::doClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::n_doClip(mThis, x, y, w, h);
}

// The reference rules out null, which NGraphicImage has tested before the call. It has also
// refreshed the image by then, so getPtr is read after loading, not before.
void NGraphicImage_NativeMethods::drawImage(VRKImage& image, int32_t x, int32_t y) {
    platform::n_drawImage(mThis, image.getPtr(), x, y);
}

void NGraphicImage_NativeMethods::drawImage(VRKImage& image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                                            int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
    // The eight coordinates keep their order, target values before source values; swapping the
    // groups would still compile, as all are plain integers.
    platform::n_drawImage(mThis, image.getPtr(), dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
}

void NGraphicImage_NativeMethods::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    platform::n_drawLine(mThis, x1, y1, x2, y2);
}

// A zero or negative width or height is not filtered out here; the native receives it as given.
// The same holds for the other rectangle and diamond calls.
void NGraphicImage_NativeMethods::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::n_fillRect(mThis, x, y, w, h);
}

void NGraphicImage_NativeMethods::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::n_drawRect(mThis, x, y, w, h);
}

void NGraphicImage_NativeMethods::clearRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::n_clearRect(mThis, x, y, w, h);
}

void NGraphicImage_NativeMethods::draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    platform::n_draw3DRect(mThis, x, y, w, h, raised);
}

void NGraphicImage_NativeMethods::fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    platform::n_fill3DRect(mThis, x, y, w, h, raised);
}

// Both spans are passed on as views, without copying the points, so the caller's arrays must stay
// alive until the call returns.
void NGraphicImage_NativeMethods::drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys,
                                               int32_t count) {
    platform::n_drawPolyline(mThis, xs, ys, count);
}

void NGraphicImage_NativeMethods::drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys,
                                              int32_t count) {
    platform::n_drawPolygon(mThis, xs, ys, count);
}

void NGraphicImage_NativeMethods::fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys,
                                              int32_t count) {
    platform::n_fillPolygon(mThis, xs, ys, count);
}

void NGraphicImage_NativeMethods::drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::n_drawDiamond(mThis, x, y, w, h);
}

void NGraphicImage_NativeMethods::fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::n_fillDiamond(mThis, x, y, w, h);
}

// Three points are passed; no fourth corner is worked out here.
void NGraphicImage_NativeMethods::drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                                    int32_t y3) {
    platform::n_drawParallelogram(mThis, x1, y1, x2, y2, x3, y3);
}

void NGraphicImage_NativeMethods::fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                                    int32_t y3) {
    platform::n_fillParallelogram(mThis, x1, y1, x2, y2, x3, y3);
}

// Takes the handle at the moment of the call. A later change of the image's handle does not reach
// the native through this object until setStencil is called again.
void NGraphicImage_NativeMethods::setStencil(VRKImage& image, int32_t x, int32_t y) {
    platform::n_setStencil(mThis, image.getPtr(), x, y);
}

void NGraphicImage_NativeMethods::setStencil(VRKImage& image, int32_t x, int32_t y, int32_t sx, int32_t sy,
                                             int32_t sw, int32_t sh) {
    // The form with a source rectangle has a native name of its own, n_setStencil2, unlike
    // drawImage, whose two forms share one overloaded name.
    platform::n_setStencil2(mThis, image.getPtr(), x, y, sx, sy, sw, sh);
}

void NGraphicImage_NativeMethods::clearStencil() { platform::n_clearStencil(mThis); }

}  // namespace vrk::ge::gui
