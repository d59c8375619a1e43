#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/DrawTarget.h"
#include "platform/Picture.h"
#include "platform/TrueTypeFont.h"
#include "vrk/ge/gui/JFont.h"
#include "vrk/ge/gui/VRKGraphics.h"

namespace vrk::ge::gui {

// The screen device of toolkit mode: it draws with the platform's rasteriser into a
// back buffer of its own (32-bit, the size of the container) and copies the redrawn region
// to the container's window on updateScreen: a double buffer of which only dirty regions
// are copied. Opacity is only recorded; stencils, movies, the cursor image, fades, screen
// shots, suspend, resume and picture adjustments do nothing (the base's behaviour).
//
// The buffers exist once the container is a window that is showing: until then init
// still returns true, isInitialized stays false, drawing calls draw nothing, and
// updateScreen tries initBuffers again instead of presenting.
//
// Text: initBuffers makes the panel's font (the toolkit's default, "Dialog" plain 12) the
// current one; setFont applies a later toolkit font (JFont). A font of another kind is
// recorded but not applied (the failure is printed on the error output) and the previous
// toolkit font stays. drawString draws with the applied font in the current colour and
// opacity, its baseline at y; a missing text draws "<null>".
//
// Threads: drawing and updateScreen run on the display thread; initBuffers holds the
// device's own lock so that concurrent attempts make the buffers once.
class JGraphics : public VRKGraphics {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.JGraphics")
    static constexpr const char* CNAME = "JGraphics";
    static constexpr int32_t CORNER_COUNT = 5;
    static constexpr const char* PANEL_FONT_FAMILY = "Dialog";
    static constexpr int32_t PANEL_FONT_SIZE = 12;

    JGraphics();

    using VRKGraphics::init;
    // The screen device's init from the container's inner size; then the corner lists and
    // a first initBuffers. True in every case.
    bool init(platform::Container* parent, int32_t queueLength) override;
    // Makes the back buffer once the container is a showing window; the current value of
    // isInitialized (a failure is printed on the error output).
    bool initBuffers() override;

    using VRKGraphics::setColor;
    void setColor(const platform::Color& color) override;
    using VRKGraphics::setFont;
    void setFont(VRKFont* font) override;
    // The toolkit font applied to the back buffer; null while none is.
    JFont* getAppliedFont() const { return mFont; }
    using VRKGraphics::drawString;
    void drawString(std::optional<std::string_view> text, int32_t x, int32_t y) override;
    using VRKGraphics::doClip;
    // Clips both the back buffer and the copy to the window.
    void doClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    using VRKGraphics::drawImage;
    // Draws the image's toolkit picture when its refresh succeeds; otherwise nothing,
    // without a message.
    void drawImage(VRKImage* image, int32_t x, int32_t y) override;
    // Refreshes the image (whatever the result) and draws the source rectangle scaled.
    void drawImage(VRKImage* image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1, int32_t sy1,
                   int32_t sx2, int32_t sy2) override;

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) override;
    void fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised) override;
    void drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    void fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count) override;
    // Diamonds and parallelograms are the polygons of the five corners of the lists.
    void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;

    // Copies the clip area of the back buffer to the window; before the buffers exist,
    // tries initBuffers instead.
    void updateScreen() override;
    void compilePlatformUpdate() {}

    // The corner lists: the left, top, right and bottom midpoints of the rectangle (halves
    // of w and h rounded down, also when negative), closed by the first again.
    void loadDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    // (x2, y2), (x1, y1), (x3, y3), the fourth corner (x2 + x3 - x1, y2 + y3 - y1), and
    // (x2, y2) again.
    void loadParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    std::span<const int32_t> getXList() const { return mXList; }
    std::span<const int32_t> getYList() const { return mYList; }
    // The back buffer (for tests and screen reads on the display thread).
    const platform::Picture& getOffscreenImage() const { return mOffscreenImage; }

private:
    std::mutex mBuffersLock;
    JFont* mFont = nullptr;
    // Kept from setFont, so that text draws with it even if the JFont is initialised again.
    std::shared_ptr<platform::TrueTypeFont> mToolkitFont;
    // The panel's font that initBuffers makes.
    std::unique_ptr<JFont> mPanelFont;
    platform::Picture mOffscreenImage;
    platform::DrawTarget mOffscreen{mOffscreenImage};
    // The clip of the copy to the window; the whole buffer until doClip.
    bool mOnscreenClipSet = false;
    int32_t mOnscreenX = 0, mOnscreenY = 0, mOnscreenW = 0, mOnscreenH = 0;
    std::array<int32_t, CORNER_COUNT> mXList{};
    std::array<int32_t, CORNER_COUNT> mYList{};
};

}  // namespace vrk::ge::gui
