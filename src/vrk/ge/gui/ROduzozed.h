#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vrk/ge/gui/ROduzozed_NativeMethods.h"
#include "vrk/ge/gui/VRKGraphics.h"

namespace vrk::ge::gui {

// The screen device of native mode: every drawing operation becomes one call of the
// native screen (platform/NativeScreen.h), which draws into its back buffer and shows the
// main window; updateScreen presents the current clip area of that buffer.
//
// The current colour, opacity and font live in the library: setColor with a colour or
// three components, setOpacity with a percentage and setFont pass their values on (the
// percentage unclamped) and leave the surface's fields as they were. The clip rectangle,
// the clip stack and the dirty-rectangle queues stay with the base classes.
//
// Before init, and after destroy, every operation does nothing.
//
// Threads: opening and the drawing of each frame run on the display thread; fades,
// suspend, resume and the cursor may come from other threads, and the native screen hands
// them to the display thread. The device adds no lock of its own.
class ROduzozed : public VRKGraphics {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.ROduzozed")
    static constexpr const char* CNAME = "ROduzozed";
    static constexpr bool DB = true;
    static constexpr bool FULL_SCREEN_MODE = true;
    static constexpr bool WINDOWED_MODE = false;
    static constexpr bool DEFAULT_WINDOW_MODE = FULL_SCREEN_MODE;

    ROduzozed();
    ~ROduzozed() override;

    using VRKGraphics::init;
    // The screen device's init with the container, then the native screen opened on the
    // program's instance handle (WindowsEnvironment); its window handle becomes the main
    // window's. False when either fails (a failure is printed on the error output).
    virtual bool init(platform::Container* parent, int32_t width, int32_t height, int32_t bitsPerPixel,
                      bool fullScreen, int32_t queueLength);
    // The first form, full screen.
    bool init(platform::Container* parent, int32_t width, int32_t height, int32_t bitsPerPixel,
              int32_t queueLength) override;
    // Without a container, on the given instance handle; the native result is not looked
    // at and the device counts as initialised.
    virtual bool init(int32_t instanceHandle, int32_t width, int32_t height, int32_t bitsPerPixel, bool fullScreen,
                      int32_t queueLength);
    void destroy() override;
    int32_t getPtr() override;

    using VRKGraphics::setColor;
    void setColor(const platform::Color& color) override;
    void setColor(int32_t r, int32_t g, int32_t b) override;
    using VRKGraphics::setOpacity;
    void setOpacity(int32_t percent) override;
    using VRKGraphics::setFont;
    void setFont(VRKFont* font) override;
    using VRKGraphics::drawString;
    void drawString(std::optional<std::string_view> text, int32_t x, int32_t y) override;
    using VRKGraphics::doClip;
    void doClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    using VRKGraphics::drawImage;
    // Draws when the image's refresh succeeds; otherwise logs a warning and draws nothing.
    void drawImage(VRKImage* image, int32_t x, int32_t y) override;
    void drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1, int32_t sy1,
                   int32_t sx2, int32_t sy2) override;
    void enableMovie(bool enable) override;
    int32_t showMovie(const std::string& file, int32_t x, int32_t y) override;

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) override;
    void fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) override;
    void drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    using VRKGraphics::setStencil;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y) override;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y, const util::VRKRect& subImage) override;
    void clearStencil() override;

    void updateScreen() override;
    void saveScreenShot(const std::string& file) override;
    void setCursor(VRK2D* image, int32_t x, int32_t y) override;
    void drawCursor() override;
    void fadeOut() override;
    void fadeIn() override;
    void suspend() override;
    void resume() override;
    void setBrightness(int32_t value) override;
    void setContrast(int32_t value) override;
    void setHue(int32_t value) override;
    void setSaturation(int32_t value) override;
    void setSharpness(int32_t value) override;
    void setGamma(int32_t value) override;
    void compilePlatformUpdate();

protected:
    // The wrapper of a new native screen; a test may watch the calls through its own.
    virtual std::unique_ptr<ROduzozed_NativeMethods> createNative();

private:
    // Runs f (wrapper) when there is a native screen.
    template <class F>
    void call(F&& f) {
        if (mNative) f(*mNative);
    }

    std::unique_ptr<ROduzozed_NativeMethods> mNative;
};

}  // namespace vrk::ge::gui
