/*
 * Gives NGraphicImage its typed route to the native drawing functions. The class adds no fields:
 * it works on the handle inherited from the image natives, so the picture created or loaded
 * through the base is the same one that is drawn into. NGraphicImage makes the object and reaches
 * it again by a cast.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vrk/ge/gui/NImage_NativeMethods.h"

namespace vrk::ge::gui {

// Declarations are enough here, since both types appear only as pointers or references; the source
// file includes the full classes to call getPtr.
class VRKFont;
class VRKImage;

// The drawable image's native object: the image natives, and the drawing natives with the
// drawable image's handle first. Images and fonts pass as their getPtr (an image's also
// resets its cache countdown), a missing text as "<null>".
class NGraphicImage_NativeMethods : public NImage_NativeMethods {
public:
    static constexpr const char* CNAME = "NGraphicImage_NativeMethods";

    // Offers the inherited doCreate under the name NGraphicImage calls, and returns its result
    // unchanged.
    bool create(int32_t w, int32_t h) { return doCreate(w, h); }
    void setImageType(int32_t type);
    void setColor(int32_t r, int32_t g, int32_t b);
    void setOpacity(int32_t percent);
    // May be null, unlike the images below, which are taken by reference.
    void setFont(VRKFont* font);
    void drawString(std::optional<std::string_view> text, int32_t x, int32_t y);
    void doClip(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawImage(VRKImage& image, int32_t x, int32_t y);
    void drawImage(VRKImage& image, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t sx1, int32_t sy1,
                   int32_t sx2, int32_t sy2);
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void clearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void draw3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    void fill3DRect(int32_t x, int32_t y, int32_t w, int32_t h, bool raised);
    // count is separate from the spans, so a caller can draw just the first points of longer
    // arrays.
    void drawPolyline(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void drawPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void fillPolygon(std::span<const int32_t> xs, std::span<const int32_t> ys, int32_t count);
    void drawDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    void fillDiamond(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    void fillParallelogram(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    void setStencil(VRKImage& image, int32_t x, int32_t y);
    void setStencil(VRKImage& image, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
    void clearStencil();
};

}  // namespace vrk::ge::gui
