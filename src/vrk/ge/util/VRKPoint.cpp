/*
 * Recycles points through one pool shared by the whole program and registers the type with the
 * serial manager. Both create overloads with coordinates end in the plain create, which takes from
 * the pool, while recycle and destroy give back to it. The read and write methods carry only the
 * coordinates.
 */
#include "vrk/ge/util/VRKPoint.h"

#include "vrk/ge/io/SerialMgr.h"
#include "vrk/ge/util/ObjectPool.h"

namespace vrk::ge::util {

namespace {
ObjectPool<VRKPoint>& pool() {
    // Built on first use, so the pool is ready even if a point is requested during static
    // initialization.
    static ObjectPool<VRKPoint> mObjectStack(VRKPoint::PRIME_POOL_SIZE);
    return mObjectStack;
}

// The constant exists for its initializer, which registers the type before main code needs it. The
// factory may hand out a point with old coordinates, which read then overwrites.
const bool kVRKPointRegistered = io::SerialMgr::registerRecord(
    io::VRKSerialTypes::VRKPOINT, io::VRKSerialTypes::VRKPOINT_ARRAY, VRKPoint::CLASS_NAME,
    [] { return platform::ObjectPtr(VRKPoint::create()); }, 96);
}  // namespace

std::shared_ptr<VRKPoint> VRKPoint::create() { return pool().take(); }

std::shared_ptr<VRKPoint> VRKPoint::create(int32_t x, int32_t y) {
    auto p = create();
    p->x = x;
    p->y = y;
    return p;
}

std::shared_ptr<VRKPoint> VRKPoint::create(const VRKPoint& other) { return create(other.x, other.y); }

void VRKPoint::recycle(std::shared_ptr<VRKPoint> p) { pool().give(std::move(p)); }

size_t VRKPoint::poolSize() { return pool().size(); }

void VRKPoint::destroy() { pool().giveShared(*this); }

void VRKPoint::clear() {
    x = INT32_MAX;
    y = INT32_MAX;
}

void VRKPoint::translate(int32_t dx, int32_t dy) {
    x += dx;
    y += dy;
}

void VRKPoint::read(io::VRKDataInputStream& in) {
    x = in.readInt();
    y = in.readInt();
}

void VRKPoint::write(io::VRKDataOutputStream& out) {
    out.writeInt(x);
    out.writeInt(y);
}

int32_t VRKPoint::getSerialType() const { return io::VRKSerialTypes::VRKPOINT; }

std::string VRKPoint::toString() const { return "\nVRKPoint: x: " + std::to_string(x) + ", y: " + std::to_string(y); }

}  // namespace vrk::ge::util
