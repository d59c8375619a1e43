#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Object.h"
#include "vrk/ge/io/VRKSerial.h"

namespace vrk::ge::util {

// An integer point (a market tile, a board position), serializable with the type code
// VRKPOINT. Points come from a shared pool with create and go back with recycle; a point
// from the pool keeps the coordinates it was recycled with, so callers set what they use.
// Arithmetic wraps.
class VRKPoint : public platform::Object, public io::VRKSerial {
public:
    PLATFORM_CLASS_NAME("vrk.ge.util.VRKPoint")
    static constexpr const char* CNAME = "VRKPoint";
    static constexpr int32_t PRIME_POOL_SIZE = 10;

    int32_t x = 0;
    int32_t y = 0;

    VRKPoint() = default;
    VRKPoint(int32_t px, int32_t py) : x(px), y(py) {}

    // The point on top of the pool, or a new (0, 0) when the pool is empty.
    static std::shared_ptr<VRKPoint> create();
    static std::shared_ptr<VRKPoint> create(int32_t x, int32_t y);
    static std::shared_ptr<VRKPoint> create(const VRKPoint& p);
    // Gives p back to the pool; the caller no longer uses it. Nothing is reset.
    static void recycle(std::shared_ptr<VRKPoint> p);
    // The number of spare points in the pool.
    static size_t poolSize();

    // recycle(this); the point must be held by a shared pointer.
    void destroy();
    // Both coordinates to the largest int.
    void clear();
    void translate(int32_t dx, int32_t dy);

    // Body: x, then y, as 32-bit ints.
    void read(io::VRKDataInputStream& in) override;
    void write(io::VRKDataOutputStream& out) override;
    int32_t getSerialType() const override;

    // "\nVRKPoint: x: 3, y: 4"
    std::string toString() const override;
};

}  // namespace vrk::ge::util
