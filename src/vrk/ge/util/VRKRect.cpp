/*
 * Recycles rectangles through a shared pool and does the bounding box and overlap arithmetic. Sums
 * of a position and a size are formed in 64 bits, then clamped where they are stored back.
 */
#include "vrk/ge/util/VRKRect.h"

#include <algorithm>

#include "vrk/ge/util/ObjectPool.h"

namespace vrk::ge::util {

namespace {
ObjectPool<VRKRect>& pool() {
    static ObjectPool<VRKRect> mObjectStack(VRKRect::PRIME_POOL_SIZE);
    return mObjectStack;
}

// Clamps instead of wrapping: 2147483647 + 10 stays 2147483647.
int32_t held(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

std::shared_ptr<VRKRect> VRKRect::create() { return pool().take(); }

std::shared_ptr<VRKRect> VRKRect::create(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto r = create();
    r->x = x;
    r->y = y;
    r->w = w;
    r->h = h;
    return r;
}

std::shared_ptr<VRKRect> VRKRect::create(const VRKRect& other) { return create(other.x, other.y, other.w, other.h); }

void VRKRect::recycle(std::shared_ptr<VRKRect> r) { pool().give(std::move(r)); }

size_t VRKRect::poolSize() { return pool().size(); }

void VRKRect::destroy() { pool().giveShared(*this); }

void VRKRect::clear() {
    x = INT32_MAX;
    y = INT32_MAX;
    w = -INT32_MAX;
    h = -INT32_MAX;
}

void VRKRect::translate(int32_t dx, int32_t dy) {
    if (isEmpty()) return;
    x = held(int64_t{x} + dx);
    y = held(int64_t{y} + dy);
}

void VRKRect::add(int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
    // A zero width or height passes, so a single point or a line still extends the box.
    if (rw < 0 || rh < 0) return;
    // The first real rectangle replaces an empty one outright, so the placeholder coordinates from
    // clear never enter the minimum or maximum.
    if (isEmpty()) {
        x = rx;
        y = ry;
        w = rw;
        h = rh;
        return;
    }
    const int64_t left = std::min(x, rx);
    const int64_t top = std::min(y, ry);
    // Both far edges must be taken before x and y are overwritten. Adding (5, -5, 10, 10) to (0,
    // 0, 10, 10) gives edges 0, -5, 15 and 10, hence (0, -5, 15, 15).
    const int64_t right = std::max(int64_t{x} + w, int64_t{rx} + rw);
    const int64_t bottom = std::max(int64_t{y} + h, int64_t{ry} + rh);
    x = static_cast<int32_t>(left);
    y = static_cast<int32_t>(top);
    w = held(right - left);
    h = held(bottom - top);
}

bool VRKRect::intersects(const VRKRect& r) const {
    if (isEmpty() || r.isEmpty()) return false;
    // The strict comparison lets touching edges count: x 0 with width 10 meets a rectangle at x
    // 10.
    if (x > int64_t{r.x} + r.w || r.x > int64_t{x} + w) return false;
    if (y > int64_t{r.y} + r.h || r.y > int64_t{y} + h) return false;
    return true;
}

std::string VRKRect::toString() const {
    return "\nVRKRect: x: " + std::to_string(x) + ", y: " + std::to_string(y) + ", w: " + std::to_string(w) +
           ", h: " + std::to_string(h);
}

}  // namespace vrk::ge::util
