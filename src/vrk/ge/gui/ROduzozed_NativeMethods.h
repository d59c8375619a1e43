#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vrk::ge::gui {

// The native screen: holds its handle from construction until destroy, which frees it
// once (later calls, and the destructor, do nothing more). Every operation forwards to
// the native of the same name (platform/NativeScreen.h, platform/NativeGraphics.h) with
// the handle first. The operations are virtual so that a test can watch what reaches the
// library.
class ROduzozed_NativeMethods {
public:
    ROduzozed_NativeMethods();
    virtual ~ROduzozed_NativeMethods();
    ROduzozed_NativeMethods(const ROduzozed_NativeMethods&) = delete;
    ROduzozed_NativeMethods& operator=(const ROduzozed_NativeMethods&) = delete;

    void destroy();
    int32_t getPtr() const { return mThis; }

    virtual int32_t n_init(int32_t instance, int32_t width, int32_t height, int32_t bitsPerPixel, bool fullScreen);
    virtual void n_setColor(int32_t red, int32_t green, int32_t blue);
    virtual void n_setOpacity(int32_t percent);
    virtual void n_setFont(int32_t font);
    // The library draws no text: it has no fonts of its own yet.
    virtual void n_drawString(const std::string& text, int32_t x, int32_t y);
    virtual void n_doClip(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void n_drawImage(int32_t image, int32_t x, int32_t y);
    virtual void n_drawImage(int32_t image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1,
                             int32_t sy1, int32_t sx2, int32_t sy2);
    virtual int32_t n_enableMovie(bool on);
    virtual int32_t n_showMovie(const std::string& file, int32_t x, int32_t y);
    virtual void n_drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void n_fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void n_drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void n_clearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void n_draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    virtual void n_fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    virtual void n_drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    virtual void n_drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    virtual void n_fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    virtual void n_drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void n_fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void n_drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    virtual void n_fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    virtual void n_setStencil(int32_t image, int32_t x, int32_t y);
    virtual void n_setStencil2(int32_t image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    virtual void n_clearStencil();
    virtual void n_updateScreen();
    virtual void n_saveScreenShot(const std::string& file);
    virtual void n_setCursor(int32_t image, int32_t x, int32_t y);
    virtual void n_drawCursor();
    virtual void n_fadeOut();
    virtual void n_fadeIn();
    virtual void n_suspend();
    virtual void n_resume();
    virtual void n_setBrightness(int32_t value);
    virtual void n_setContrast(int32_t value);
    virtual void n_setHue(int32_t value);
    virtual void n_setSaturation(int32_t value);
    virtual void n_setSharpness(int32_t value);
    virtual void n_setGamma(int32_t value);
    virtual void n_compilePlatformUpdate();

private:
    int32_t mThis;
};

}  // namespace vrk::ge::gui
