#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"

namespace vrk::ge::util {

// An integer rectangle: left x, top y, width w and height h (right edge x + w, bottom edge
// y + h). Pooled like the point. A rectangle with a negative width or height is empty:
// clear() makes one (the start of a bounding box built with add), it adds nothing to a
// bounding box, intersects nothing and stays where it is when translated. Edges are
// computed at full width and results are held to the int range, so nothing overflows.
class VRKRect : public platform::Object {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.VRKRect")
    static constexpr const char* CNAME = "VRKRect";
    static constexpr int32_t PRIME_POOL_SIZE = 10;

    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    VRKRect() = default;
    VRKRect(int32_t px, int32_t py, int32_t pw, int32_t ph) : x(px), y(py), w(pw), h(ph) {}

    // The rectangle on top of the pool, or a new (0, 0, 0, 0) when the pool is empty.
    static std::shared_ptr<VRKRect> create();
    static std::shared_ptr<VRKRect> create(int32_t x, int32_t y, int32_t w, int32_t h);
    static std::shared_ptr<VRKRect> create(const VRKRect& r);
    // Gives r back to the pool; the caller no longer uses it. Nothing is reset.
    static void recycle(std::shared_ptr<VRKRect> r);
    static size_t poolSize();

    void destroy();
    // x and y to the largest int, w and h to its negation: an empty rectangle.
    void clear();
    bool isEmpty() const { return w < 0 || h < 0; }
    void translate(int32_t dx, int32_t dy);
    // Grows this rectangle to the bounding box of itself and r.
    void add(const VRKRect& r) { add(r.x, r.y, r.w, r.h); }
    void add(int32_t rx, int32_t ry, int32_t rw, int32_t rh);
    // True when the rectangles overlap or touch (edges and corners count).
    bool intersects(const VRKRect& r) const;

    // "\nVRKRect: x: 1, y: 2, w: 3, h: 4"
    std::string toString() const override;
};

}  // namespace vrk::ge::util
