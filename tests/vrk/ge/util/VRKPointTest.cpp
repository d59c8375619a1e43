/*
 * Checks a pooled pair of 32-bit coordinates: how points go back to a shared pool and come out
 * again, how the arithmetic wraps, and how the eight-byte stream form is written and read. The
 * pool is static, so it outlives a single test and its size on entry can't be assumed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/Exceptions.h"
#include "support/Bytes.h"
#include "vrk/ge/io/UnsyncByteArrayInputStream.h"
#include "vrk/ge/io/UnsyncByteArrayOutputStream.h"
#include "vrk/ge/io/VRKDataInputStream.h"
#include "vrk/ge/io/VRKDataOutputStream.h"
#include "vrk/ge/util/VRKPoint.h"

using vrk::ge::util::VRKPoint;

TEST(VRKPoint, PoolHandsBackRecycledPointsUntouchedAndMakesNewOnesWhenEmpty) {
    auto p = VRKPoint::create(3, 4);
    VRKPoint* raw = p.get();
    VRKPoint::recycle(std::move(p));
    auto again = VRKPoint::create();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->x, 3);
    EXPECT_EQ(again->y, 4);

    // Emptying the pool first forces the next create() to build a new point, whatever was left
    // there before. Holding the drained points keeps their addresses in use, so the inequality
    // check below can't pass by address reuse.
    std::vector<std::shared_ptr<VRKPoint>> drained;
    while (VRKPoint::poolSize() > 0) drained.push_back(VRKPoint::create());
    auto fresh = VRKPoint::create(5, 6);
    EXPECT_EQ(VRKPoint::poolSize(), 0u);
    EXPECT_EQ(fresh->x, 5);
    EXPECT_EQ(fresh->y, 6);
    for (auto& d : drained) EXPECT_NE(d.get(), fresh.get());
    for (auto& d : drained) d->destroy();
    // The point in again is still out at this moment, so the count matches the drained points
    // alone.
    EXPECT_EQ(VRKPoint::poolSize(), drained.size());
    again->destroy();
}

TEST(VRKPoint, OperationsAndText) {
    VRKPoint p(INT32_MAX, 0);
    p.translate(1, -1);  // wraps
    EXPECT_EQ(p.x, INT32_MIN);
    EXPECT_EQ(p.y, -1);
    p.clear();
    EXPECT_EQ(p.x, INT32_MAX);
    EXPECT_EQ(p.y, INT32_MAX);
    EXPECT_EQ(VRKPoint(3, 4).toString(), "\nVRKPoint: x: 3, y: 4");
    EXPECT_EQ(VRKPoint().getSerialType(), 93);
    VRKPoint stackPoint;
    EXPECT_THROW(stackPoint.destroy(), platform::IllegalStateException);
}

TEST(VRKPoint, BodyIsTwoInts) {
    vrk::ge::io::UnsyncByteArrayOutputStream buffer;
    vrk::ge::io::VRKDataOutputStream out(buffer);
    VRKPoint(1, -2).write(out);
    EXPECT_EQ(test::hexOf(buffer.toByteArray()), "00 00 00 01 FF FF FF FE");

    // Six bytes hold a whole x and half of y. The read throws on y after x is already stored, so a
    // failed read leaves the point partly changed.
    auto half = test::bytesOf("00 00 00 09 00 00");
    vrk::ge::io::UnsyncByteArrayInputStream source(half);
    vrk::ge::io::VRKDataInputStream in(source);
    VRKPoint p;
    EXPECT_THROW(p.read(in), platform::EOFException);
    EXPECT_EQ(p.x, 9);
}
