/*
 * Proves that the drawing and animation work of a frame takes no heap memory once its buffers have
 * grown. The global operator new and delete are replaced for the whole program, but count only on
 * a thread inside a Counting scope. The test runs the same workload twice, first to warm up and
 * then counted, and afterwards checks that regions were really drawn, cels reported and clips
 * undone, so that zero allocations cannot come from idle code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "vrk/ge/gui/AnimListener.h"
#include "vrk/ge/gui/IntAnimImpl.h"
#include "vrk/ge/gui/VRKGraphics.h"
#include "vrk/ge/gui/ViewableAnimImpl.h"

// Counts the allocations of the thread that asks for it; everything else passes through.
namespace {
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (tCounting) ++tAllocations;
    // malloc(0) may return null, which would look like exhausted memory and throw; one byte avoids
    // that.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (std::stable_sort) take nothrow memory and give it back
// through the plain delete: both come from malloc here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) ++tAllocations;
    return std::malloc(size ? size : 1);
}
// Every replaced new takes its memory from malloc, so each form of delete must return it with
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

using vrk::ge::gui::Anim;
using vrk::ge::gui::IntAnimImpl;
using vrk::ge::gui::VRK2D;
using vrk::ge::gui::VRKGraphics;
using vrk::ge::gui::ViewableAnimImpl;
using vrk::ge::util::VRKRect;

namespace {

// Counts from construction to the end of the scope. Scopes must not nest: an inner one would reset
// the count and switch counting off for the outer.
struct Counting {
    Counting() {
        tAllocations = 0;
        tCounting = true;
    }
    ~Counting() { tCounting = false; }
    long count() const { return tAllocations; }
};

struct SumListener : vrk::ge::gui::AnimListener {
    void animUpdate(platform::Object*, const char*, int32_t, int32_t value, int64_t) override { sum += value; }
    long sum = 0;
};

// Draws its cel as a rectangle, so that the surface is reached.
struct Block : vrk::ge::gui::Viewable {
    // Shifts the rectangle by the cel, so cel 3 at x 10 fills from 13.
    void draw(VRK2D& g, int32_t x, int32_t y, int32_t, int32_t cel) override { g.fillRect(x + cel, y, 8, 8); }
    void setCelCount(int32_t, int32_t) override {}
    int32_t getCelCount() const override { return 8; }
    bool contains(int32_t, int32_t) override { return true; }
    bool contains(int32_t, int32_t, int32_t, int32_t) override { return true; }
    int32_t getWidth() const override { return 8; }
    int32_t getHeight() const override { return 8; }
};

}  // namespace

TEST(FrameAllocations, RegionsClipsAndTicksAllocateNothingAfterWarmUp) {
    VRKGraphics g;
    ASSERT_TRUE(g.init(nullptr, 800, 600, 16, 50));
    IntAnimImpl counter;
    ASSERT_TRUE(counter.init(1, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{1, 2, 3, 4, 5}),
                             Anim::LOOPING));
    counter.addStateArray(2, std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{6, 7, 8, 9, 10}));
    SumListener listener;
    counter.setAnimListener(&listener);
    counter.start();
    Block block;
    ViewableAnimImpl anim;
    ASSERT_TRUE(anim.init(&block, Anim::LOOPING));
    anim.setAnimListener(&listener);
    anim.start();

    int64_t now = 0;
    long drawnRegions = 0;
    auto frames = [&] {
        for (int i = 0; i < 1000; ++i) {
            // Keeps each region on the 800 by 600 surface: x + width is at most 779 + 20 and y +
            // height at most 579 + 15.
            g.addUpdateRegion((i * 37) % 780, (i * 53) % 580, 1 + i % 20, 1 + i % 15);
            // Regions are committed in batches of 100, ten times a run.
            if (i % 100 != 99) continue;
            if (!g.commitUpdateRegions()) continue;
            while (g.nextUpdateRegion()) {
                g.clipToUpdateRegion();
                if (g.intersectsUpdateRegion(0, 0, 100, 100)) ++drawnRegions;
            }
        }
        // Each clip lies inside the one before, down to 602 by 402 at i = 99; the 100 undos below
        // must match them for the depth to end at 0.
        for (int i = 0; i < 100; ++i) g.clipAgain(i, i, 800 - 2 * i, 600 - 2 * i);
        for (int i = 0; i < 100; ++i) g.undoClip();
        for (int i = 0; i < 1000; ++i) {
            // The clock lives outside the lambda, so the second run goes on from 100000 instead of
            // jumping back.
            now += 100;
            counter.nextCel(now);
            anim.nextCel(now);
            anim.draw(g, 10, 10, 0, 0);
            // Hands the rectangle back to the pool; if it were kept, the pool would run dry and
            // allocate.
            VRKRect::recycle(anim.getBoundRect());
        }
    };
    frames();  // warm-up: the clip stack and the rectangle pool grow to their depth
    long allocations;
    {
        Counting counting;
        frames();
        // Read inside the scope, before the test macros below can allocate.
        allocations = counting.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(drawnRegions, 0);
    EXPECT_EQ(listener.sum, 400 * 55);  // 2000 ticks: 400 passes reporting 1+6 .. 5+10
    EXPECT_EQ(g.getClipDepth(), 0u);
}
