/*
 * Checks rectangle arithmetic through tables of start values, operations and expected results,
 * then the object pool and the text form. Two rules run through the cases: a cleared rectangle is
 * empty and takes no part in unions, moves or intersections, and edges near the limits of int32_t
 * are held there instead of wrapping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "vrk/ge/util/VRKRect.h"

using vrk::ge::util::VRKRect;

namespace {
VRKRect cleared() {
    VRKRect r;
    r.clear();
    return r;
}
// The label is streamed into each check, so a failure in a table names the row it came from.
void expectRect(const VRKRect& r, int32_t x, int32_t y, int32_t w, int32_t h, const char* what) {
    EXPECT_EQ(r.x, x) << what;
    EXPECT_EQ(r.y, y) << what;
    EXPECT_EQ(r.w, w) << what;
    EXPECT_EQ(r.h, h) << what;
}
}  // namespace

TEST(VRKRect, OperationTable) {
    // When the box grows, (10, 20, 30, 40) has its far edges at 40 and 60, so adding a box at the
    // origin gives (0, 0, 40, 60). In the extreme case the edges lie at INT32_MIN and INT32_MAX;
    // that distance doesn't fit in int32_t, so the width is held at INT32_MAX.
    struct Case {
        const char* what;
        VRKRect start;
        std::function<void(VRKRect&)> op;
        VRKRect expected;
    } cases[] = {
        {"bounding box from a cleared start", cleared(), [](VRKRect& r) { r.add(10, 20, 30, 40); }, {10, 20, 30, 40}},
        {"bounding box grows", {10, 20, 30, 40}, [](VRKRect& r) { r.add(VRKRect(0, 0, 5, 5)); }, {0, 0, 40, 60}},
        {"cleared start does not stretch to the origin", cleared(), [](VRKRect& r) { r.add(-50, -50, 10, 10); }, {-50, -50, 10, 10}},
        {"an empty rectangle adds nothing", {1, 2, 3, 4}, [](VRKRect& r) { r.add(cleared()); }, {1, 2, 3, 4}},
        {"translate", {10, 10, 3, 3}, [](VRKRect& r) { r.translate(-5, 7); }, {5, 17, 3, 3}},
        {"translating an empty rectangle leaves it", cleared(), [](VRKRect& r) { r.translate(5, 5); }, cleared()},
        {"extreme edges are held to the int range", {INT32_MAX - 1, 0, 1, 1},
         [](VRKRect& r) { r.add(INT32_MIN, 0, 1, 1); }, {INT32_MIN, 0, INT32_MAX, 1}},
        {"translate held at the edge", {INT32_MAX - 1, INT32_MIN + 1, 1, 1}, [](VRKRect& r) { r.translate(10, -10); },
         {INT32_MAX, INT32_MIN, 1, 1}},
    };
    for (auto& c : cases) {
        VRKRect r = c.start;
        c.op(r);
        expectRect(r, c.expected.x, c.expected.y, c.expected.w, c.expected.h, c.what);
    }
}

TEST(VRKRect, IntersectsCountsTouchingEdges) {
    // Edges are inclusive: x = 0 with width 10 reaches 10, so a neighbour at 10 touches and one at
    // 11 does not. A zero width is still a line that can touch, unlike a cleared rectangle. In the
    // last row the far edge is INT32_MIN + INT32_MAX = -1, just past -2.
    struct Case {
        VRKRect a, b;
        bool expected;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 10, 5, 5}, true},   // corners touch
        {{0, 0, 10, 10}, {11, 0, 5, 5}, false},
        {{0, 0, 0, 10}, {0, 5, 3, 3}, true},      // a line touches
        {{0, 0, 10, 10}, {2, 2, 1, 1}, true},
        {cleared(), {0, 0, 10, 10}, false},       // empty intersects nothing
        {{INT32_MAX, 0, INT32_MAX, 1}, {0, 0, 1, 1}, false},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {-2, -2, 1, 1}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.expected) << c.a.toString() << c.b.toString();
        // Swapping the operands checks that the relation is symmetric.
        EXPECT_EQ(c.b.intersects(c.a), c.expected) << c.a.toString() << c.b.toString();
    }
}

TEST(VRKRect, PoolAndText) {
    auto r = VRKRect::create(1, 2, 3, 4);
    auto copy = VRKRect::create(*r);
    expectRect(*copy, 1, 2, 3, 4, "copy");
    // The address is taken before the move, because the shared pointer is then given up to the
    // pool.
    VRKRect* raw = copy.get();
    VRKRect::recycle(std::move(copy));
    EXPECT_EQ(VRKRect::create().get(), raw);
    EXPECT_EQ(r->toString(), "\nVRKRect: x: 1, y: 2, w: 3, h: 4");
}
