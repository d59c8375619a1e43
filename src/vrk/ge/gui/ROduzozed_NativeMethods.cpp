/*
 * Owns one native screen, known by the integer handle mThis, and passes each call on to the
 * platform function of the same name with that handle in front. The constructor obtains the
 * handle, n_init opens the window on it, and destroy or the destructor releases it. No state
 * besides the handle is touched here, and arguments and results go through unchanged, so checks on
 * null objects belong to the caller, ROduzozed.
 */
#include "vrk/ge/gui/ROduzozed_NativeMethods.h"

#include "platform/NativeGraphics.h"
#include "platform/NativeScreen.h"

namespace vrk::ge::gui {

namespace p = platform;

// The native object exists from here on, before any window does; n_init has to follow before there
// is something to draw on.
ROduzozed_NativeMethods::ROduzozed_NativeMethods() : mThis(p::n_screenConstructor()) {}

// Releases the screen if destroy was not called before; after an earlier destroy the handle is 0
// and nothing happens.
ROduzozed_NativeMethods::~ROduzozed_NativeMethods() { destroy(); }

void ROduzozed_NativeMethods::destroy() {
    // A handle of 0 means already released, which makes repeated calls harmless.
    if (mThis == 0) return;
    p::n_destructor(mThis);
    // Without this reset, an explicit destroy followed by the destructor would release the same
    // native screen twice.
    mThis = 0;
}

int32_t ROduzozed_NativeMethods::n_init(int32_t instance, int32_t width, int32_t height, int32_t bitsPerPixel,
                                        bool fullScreen) {
    // The result is the window handle, and ROduzozed::init takes 0 as failure.
    return p::n_init(mThis, instance, width, height, bitsPerPixel, fullScreen);
}
// The p:: prefix is needed here and below: an unqualified n_setColor would find this member first
// and hide the platform function.
void ROduzozed_NativeMethods::n_setColor(int32_t r, int32_t g, int32_t b) { p::n_setColor(mThis, r, g, b); }
void ROduzozed_NativeMethods::n_setOpacity(int32_t percent) { p::n_setOpacity(mThis, percent); }
// Takes the font's handle and not the font object; 0 arrives here when the caller had no font.
void ROduzozed_NativeMethods::n_setFont(int32_t font) { p::n_setFont(mThis, font); }
void ROduzozed_NativeMethods::n_drawString(const std::string& text, int32_t x, int32_t y) {
    p::n_drawString(mThis, text, x, y);
}
void ROduzozed_NativeMethods::n_doClip(int32_t x, int32_t y, int32_t w, int32_t h) { p::n_doClip(mThis, x, y, w, h); }
// Copies at a position. This form and the next share a name, and the number of arguments selects
// the matching platform overload.
void ROduzozed_NativeMethods::n_drawImage(int32_t image, int32_t x, int32_t y) { p::n_drawImage(mThis, image, x, y); }
void ROduzozed_NativeMethods::n_drawImage(int32_t image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                                          int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2) {
    // The destination corners come before the source corners, and swapping the two groups would
    // still compile, as all the arguments are int32_t.
    p::n_drawImage(mThis, image, dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2);
}
// Returns the platform's result, though ROduzozed::enableMovie does not use it.
int32_t ROduzozed_NativeMethods::n_enableMovie(bool on) { return p::n_enableMovie(mThis, on); }
int32_t ROduzozed_NativeMethods::n_showMovie(const std::string& file, int32_t x, int32_t y) {
    return p::n_showMovie(mThis, file, x, y);
}
void ROduzozed_NativeMethods::n_drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    p::n_drawLine(mThis, x1, y1, x2, y2);
}
void ROduzozed_NativeMethods::n_fillRect(int32_t x, int32_t y, int32_t w, int32_t h) { p::n_fillRect(mThis, x, y, w, h); }
void ROduzozed_NativeMethods::n_drawRect(int32_t x, int32_t y, int32_t w, int32_t h) { p::n_drawRect(mThis, x, y, w, h); }
void ROduzozed_NativeMethods::n_clearRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    p::n_clearRect(mThis, x, y, w, h);
}
void ROduzozed_NativeMethods::n_draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    p::n_draw3DRect(mThis, x, y, w, h, raised);
}
void ROduzozed_NativeMethods::n_fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) {
    p::n_fill3DRect(mThis, x, y, w, h, raised);
}
void ROduzozed_NativeMethods::n_drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    // The spans refer to the caller's arrays without copying them, so those must live at least
    // until the call returns.
    p::n_drawPolyline(mThis, xs, ys, count);
}
void ROduzozed_NativeMethods::n_drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    p::n_drawPolygon(mThis, xs, ys, count);
}
void ROduzozed_NativeMethods::n_fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) {
    p::n_fillPolygon(mThis, xs, ys, count);
}
void ROduzozed_NativeMethods::n_drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    p::n_drawDiamond(mThis, x, y, w, h);
}
void ROduzozed_NativeMethods::n_fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) {
    p::n_fillDiamond(mThis, x, y, w, h);
}
void ROduzozed_NativeMethods::n_drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                                  int32_t y3) {
    // The points are passed as x and y pairs, in contrast to the polygon calls, which take one
    // span of x values and one of y values.
    p::n_drawParallelogram(mThis, x1, y1, x2, y2, x3, y3);
}
void ROduzozed_NativeMethods::n_fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                                  int32_t y3) {
    p::n_fillParallelogram(mThis, x1, y1, x2, y2, x3, y3);
}
// An image handle of 0 means that the caller gave no stencil image.
void ROduzozed_NativeMethods::n_setStencil(int32_t image, int32_t x, int32_t y) { p::n_setStencil(mThis, image, x, y); }
void ROduzozed_NativeMethods::n_setStencil2(int32_t image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw,
                                            int32_t sh) {
    // Has a name of its own on the platform side too, so it is not an overload of n_setStencil.
    p::n_setStencil2(mThis, image, x, y, sx, sy, sw, sh);
}
void ROduzozed_NativeMethods::n_clearStencil() { p::n_clearStencil(mThis); }
void ROduzozed_NativeMethods::n_updateScreen() { p::n_updateScreen(mThis); }
void ROduzozed_NativeMethods::n_saveScreenShot(const std::string& file) { p::n_saveScreenShot(mThis, file); }
// The handle comes from a VRK2D surface, or is 0 when the caller passed null.
void ROduzozed_NativeMethods::n_setCursor(int32_t image, int32_t x, int32_t y) { p::n_setCursor(mThis, image, x, y); }
void ROduzozed_NativeMethods::n_drawCursor() { p::n_drawCursor(mThis); }
void ROduzozed_NativeMethods::n_fadeOut() { p::n_fadeOut(mThis); }
void ROduzozed_NativeMethods::n_fadeIn() { p::n_fadeIn(mThis); }
void ROduzozed_NativeMethods::n_suspend() { p::n_suspend(mThis); }
void ROduzozed_NativeMethods::n_resume() { p::n_resume(mThis); }
// The six adjustments from here on are independent calls; none of the values is kept in the
// wrapper, so they cannot be read back from it.
void ROduzozed_NativeMethods::n_setBrightness(int32_t v) { p::n_setBrightness(mThis, v); }
void ROduzozed_NativeMethods::n_setContrast(int32_t v) { p::n_setContrast(mThis, v); }
void ROduzozed_NativeMethods::n_setHue(int32_t v) { p::n_setHue(mThis, v); }
void ROduzozed_NativeMethods::n_setSaturation(int32_t v) { p::n_setSaturation(mThis, v); }
void ROduzozed_NativeMethods::n_setSharpness(int32_t v) { p::n_setSharpness(mThis, v); }
void ROduzozed_NativeMethods::n_setGamma(int32_t v) { p::n_setGamma(mThis, v); }
void ROduzozed_NativeMethods::n_compilePlatformUpdate() { p::n_compilePlatformUpdate(mThis); }

}  // namespace vrk::ge::gui
