#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vrk/ge/gui/NGraphicImage_NativeMethods.h"
#include "vrk/ge/gui/NImage.h"

namespace vrk::ge::gui {

// A drawable off-screen image: a picture made in memory (init(w, h)) that every drawing
// primitive of the surface draws into, through the native library, so that a widget can
// compose a picture once and draw it like any other image. It shares the file image's
// loading and pixel test; unlike it, destroy leaves the library's object alone (it is
// freed when the image goes) and getPtr does not touch the cache countdown.
//
// The colour, opacity and font go straight to the library: the surface's own fields (and
// so its getters) keep their values. An image drawn into this one is loaded first if need
// be and pinned while it is drawn (see VRKImage). Drawn into by one thread at a time, the
// one that owns it.
class NGraphicImage : public NImage {
public:
    PLATFORM_CLASS_NAME("vrk.ge.gui.NGraphicImage")
    static constexpr const char* CNAME = "NGraphicImage";
    static constexpr bool DB = false;

    using VRK2D::doClip;
    using VRK2D::drawImage;
    using VRK2D::drawString;
    using VRK2D::setColor;
    using VRK2D::setFont;
    using VRK2D::setOpacity;
    using VRK2D::setStencil;

    NGraphicImage();

    void destroy() override;
    int32_t getPtr() override { return getHandle(); }
    bool doCreate(int32_t w, int32_t h) override;
    void doSetImageType(int32_t type) override;

    void setColor(const platform::Color& color) override;
    void setColor(int32_t r, int32_t g, int32_t b) override;
    void setOpacity(int32_t percent) override;
    void setFont(VRKFont* font) override;
    void drawString(std::optional<std::string_view> text, int32_t x, int32_t y) override;
    void doClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawImage(VRKImage* image, int32_t x, int32_t y) override;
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
    void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) override;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y) override;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh) override;
    void setStencil(VRKImage* stencil, int32_t x, int32_t y, const util::VRKRect& subImage) override;
    void clearStencil() override;

private:
    NGraphicImage_NativeMethods& natives() { return static_cast<NGraphicImage_NativeMethods&>(*mNative); }
    // Runs the call with the image loaded and pinned; nothing for a null or failed image.
    template <class F>
    void withPinned(VRKImage* image, F&& call) {
        if (!image) return;
        const auto pinned = image->pin();
        if (image->refresh()) call(*image);
    }
};

}  // namespace vrk::ge::gui
